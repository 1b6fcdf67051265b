// interrupt_test.cpp - SIGINT to running searches, with standard error on a
// terminal (a pseudo-terminal), as a user's Ctrl-C comes: the status is
// 130, the progress line is erased and one line says what was cut; a
// PostgreSQL query in flight is cancelled, so that no backend goes on with
// it. Each child runs under a memory cap of its own: an address-space limit,
// or under AddressSanitizer (whose shadow memory needs terabytes of address
// space) its hard_rss_limit_mb.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FDKEYS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FDKEYS_UNDER_ASAN 1
#endif
#endif

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::size_t kCapMegabytes = 4096;

struct interrupted_run {
  int status = -1;  // the exit status; -1 when killed by a signal
  std::string err;  // what the terminal got (line ends as "\r\n")
  bool progress_shown = false;
};

std::string work_dir() {
  const std::string dir = std::string(FDKEYS_TEST_WORKDIR) + "/interrupt" +
                          std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs ARGS with standard input from IN and standard output into OUT,
// standard error on a pseudo-terminal; sends SIGINT once a progress line
// has appeared (or after AFTER when WAIT_FOR_PROGRESS is false).
interrupted_run run_and_interrupt(const std::vector<std::string>& args,
                                  const std::string& in, const std::string& out,
                                  bool wait_for_progress,
                                  std::chrono::milliseconds after,
                                  int signal = SIGINT) {
  interrupted_run run;
  int terminal = -1, child_side = -1;
  if (::openpty(&terminal, &child_side, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    const int input = ::open(in.c_str(), O_RDONLY);
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) ::_exit(127);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(child_side, 2);
#ifdef FDKEYS_UNDER_ASAN
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string asan =
        std::string(options ? options : "") +
        ":hard_rss_limit_mb=" + std::to_string(kCapMegabytes);
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
#else
    const rlim_t bytes = static_cast<rlim_t>(kCapMegabytes) << 20;
    const rlimit cap = {bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(127);
#endif
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(child_side);
  const auto start = clock_type::now();
  bool sent = false;
  for (;;) {
    pollfd p = {terminal, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(terminal, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO: the child has gone
      run.err.append(buffer, static_cast<std::size_t>(got));
    }
    // "\r" then a text: a progress line was written.
    run.progress_shown = std::regex_search(run.err, std::regex("\r[a-z]"));
    const auto now = clock_type::now();
    if (!sent &&
        (wait_for_progress ? run.progress_shown : now - start > after)) {
      ::kill(child, signal);
      sent = true;
    }
    if (now - start > std::chrono::seconds(60)) {
      ::kill(child, SIGKILL);
      ADD_FAILURE() << "no end within 60 s; sent SIGINT: " << sent;
      break;
    }
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  ::close(terminal);
  EXPECT_TRUE(sent) << "ended before it could be interrupted:\n" << run.err;
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  return run;
}

// What the terminal shows at the end: everything after the last erasure
// ("\r\033[K" alone, where a progress line is "\r" text "\033[K").
std::string after_last_erasure(const std::string& err) {
  const std::size_t at = err.rfind("\r\033[K");
  return at == std::string::npos ? err : err.substr(at + 4);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Interrupts, FdnormalSaysHowManyKeysItFound) {
  const std::string dir = work_dir();
  // 2^22 keys: {Ai} <-> {Bi} for 22 pairs.
  std::string input;
  for (int i = 0; i < 22; ++i) {
    input += (i > 0 ? ", " : "") + std::string("{A") + std::to_string(i) +
             "} -> {B" + std::to_string(i) + "}, {B" + std::to_string(i) +
             "} -> {A" + std::to_string(i) + "}";
  }
  std::ofstream(dir + "/keys.in") << input << ".\n";
  const interrupted_run run =
      run_and_interrupt({FDKEYS_FDNORMAL, "--keys"}, dir + "/keys.in",
                        dir + "/keys.out", true, {});
  EXPECT_EQ(run.status, 130);
  EXPECT_TRUE(run.progress_shown);
  std::smatch said;
  const std::string last = after_last_erasure(run.err);
  ASSERT_TRUE(std::regex_match(
      last, said,
      std::regex("fdnormal: interrupted after ([0-9,]+) keys; the key list "
                 "is incomplete\r\n")))
      << run.err;
  // The keys found are written, marked as cut.
  const std::string out = file_text(dir + "/keys.out");
  const std::string mark =
      "# incomplete: interrupted after " + said[1].str() + " keys\n";
  ASSERT_GE(out.size(), mark.size());
  EXPECT_EQ(out.substr(out.size() - mark.size()), mark);
  std::filesystem::remove_all(dir);
}

TEST(Interrupts, FddiscoverWritesNothingAndSaysWhereItStopped) {
  const std::string dir = work_dir();
  {
    std::ofstream csv(dir + "/t.csv");
    std::mt19937 random(7);
    for (int c = 0; c < 30; ++c) csv << (c > 0 ? "," : "") << "c" << c;
    csv << "\n";
    for (int r = 0; r < 100000; ++r) {
      for (int c = 0; c < 30; ++c)
        csv << (c > 0 ? "," : "") << random() % (c % 3 == 0 ? 1000 : 4);
      csv << "\n";
    }
  }
  const interrupted_run run =
      run_and_interrupt({FDKEYS_FDDISCOVER, dir + "/t.csv"}, "/dev/null",
                        dir + "/t.out", true, {});
  EXPECT_EQ(run.status, 130);
  EXPECT_TRUE(run.progress_shown);
  EXPECT_TRUE(std::regex_match(
      after_last_erasure(run.err),
      std::regex("fddiscover: interrupted while (reading|searching|"
                 "partitioning|sampling|validating|comparing)(, after [0-9,]+ "
                 "(rows|candidates checked))?; nothing was written\r\n")))
      << run.err;
  EXPECT_EQ(file_text(dir + "/t.out"), "");
  std::filesystem::remove_all(dir);
}

// A streamed output cut by the interrupt says so in its last line and has
// no final '.', so that nothing reads it as a whole set.
TEST(Interrupts, AStreamedOutputEndsMarkedAsCut) {
  const std::string dir = work_dir();
  {
    // Read at once, searched for minutes on one thread: the interrupt comes
    // mid-stream.
    std::ofstream csv(dir + "/t.csv");
    std::mt19937 random(11);
    for (int c = 0; c < 26; ++c) csv << (c > 0 ? "," : "") << "c" << c;
    csv << "\n";
    for (int r = 0; r < 1000; ++r) {
      for (int c = 0; c < 26; ++c) csv << (c > 0 ? "," : "") << random() % 5;
      csv << "\n";
    }
  }
  const interrupted_run run = run_and_interrupt(
      {FDKEYS_FDDISCOVER, "--stream", "--threads", "1", dir + "/t.csv"},
      "/dev/null", dir + "/t.out", true, {});
  EXPECT_EQ(run.status, 130);
  EXPECT_TRUE(std::regex_match(
      after_last_erasure(run.err),
      std::regex("fddiscover: interrupted while [a-z]+(, after [0-9,]+ "
                 "(rows|candidates checked))?; the output written is cut "
                 "short\r\n")))
      << run.err;
  const std::string out = file_text(dir + "/t.out");
  EXPECT_EQ(out.rfind("# Minimal dependencies of ", 0), 0U) << out;
  const std::string mark =
      "\n# stopped: interrupted; the list above is not whole\n";
  ASSERT_GE(out.size(), mark.size());
  EXPECT_EQ(out.substr(out.size() - mark.size()), mark);
  EXPECT_EQ(out.find("\n.\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A read that waits on a pipe with no data is cut too: both programs
// read standard input to its end before they start.
TEST(Interrupts, AWaitingReadIsCut) {
  const std::string dir = work_dir();
  const std::string fifo = dir + "/waiting";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, so the program's read waits instead of ending.
  const int writer = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const struct {
    std::vector<std::string> args;
    int signal;
    const char* said;
  } cases[] = {
      {{FDKEYS_FDNORMAL, "--keys"},
       SIGINT,
       "fdnormal: interrupted while reading; nothing was written\r\n"},
      {{FDKEYS_FDDISCOVER},
       SIGINT,
       "fddiscover: interrupted while reading; nothing was written\r\n"},
      {{FDKEYS_FDDISCOVER},
       SIGTERM,
       "fddiscover: interrupted while reading; nothing was written\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + std::to_string(c.signal));
    const interrupted_run run =
        run_and_interrupt(c.args, fifo, dir + "/out", false,
                          std::chrono::milliseconds(500), c.signal);
    EXPECT_EQ(run.status, 128 + c.signal);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(file_text(dir + "/out"), "");
  }
  ::close(writer);
  std::filesystem::remove_all(dir);
}

std::string postgres_conninfo() {
  const char* file = std::getenv("FDKEYS_POSTGRES_CONNINFO");
  if (file == nullptr) return "";
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

std::string one_value(PGconn* db, const std::string& sql) {
  PGresult* r = PQexec(db, sql.c_str());
  std::string value;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
    value = PQgetvalue(r, 0, 0);
  else if (PQresultStatus(r) != PGRES_COMMAND_OK)
    ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r);
  PQclear(r);
  return value;
}

// A view that takes 10 ms a row: counting its 3,000 rows takes 30 s, so
// the query is surely running when the interrupt comes, and a backend left
// to finish it would still be busy long after the program ended.
TEST(Interrupts, APostgresQueryIsCancelled) {
  const std::string conninfo = postgres_conninfo();
  PGconn* db = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
  const std::string schema = "fd i" + std::to_string(::getpid());
  const std::string quoted = "\"" + schema + "\"";
  one_value(db, "SET client_min_messages = warning");
  one_value(db, "DROP SCHEMA IF EXISTS " + quoted + " CASCADE");
  one_value(db, "CREATE SCHEMA " + quoted);
  one_value(db, "CREATE TABLE " + quoted +
                    ".t AS SELECT i, i % 7 AS j FROM generate_series(1, 3000) "
                    "AS i");
  // pg_sleep depends on the row, so it runs for each one.
  one_value(db, "CREATE VIEW " + quoted + ".slow AS SELECT i, j FROM " +
                    quoted +
                    ".t WHERE pg_sleep(0.01 * (i > 0)::int)::text = ''");
  const std::string name = "fdkeys_interrupt_" + std::to_string(::getpid());
  const std::string dir = work_dir();
  const auto start = clock_type::now();
  const interrupted_run run = run_and_interrupt(
      {FDKEYS_FDDISCOVER, "--postgres", conninfo + " application_name=" + name,
       "--table", schema + ".slow"},
      "/dev/null", dir + "/pg.out", false, std::chrono::milliseconds(1500));
  EXPECT_LT(clock_type::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(after_last_erasure(run.err),
            "fddiscover: interrupted while reading; nothing was written\r\n");
  EXPECT_EQ(file_text(dir + "/pg.out"), "");
  // The backend ends as the connection closes; a query left running
  // would keep it for half a minute.
  std::string left = "1";
  for (int i = 0; i < 50 && left != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    left = one_value(db,
                     "SELECT count(*) FROM pg_stat_activity WHERE "
                     "application_name = '" +
                         name + "'");
  }
  EXPECT_EQ(left, "0");
  one_value(db, "DROP SCHEMA " + quoted + " CASCADE");
  PQfinish(db);
  std::filesystem::remove_all(dir);
}

}  // namespace
