// dynamic_library.h - A client library opened with dlopen when a run first
// needs it, and kept open for the rest of the process.

#ifndef FDKEYS_SOURCES_DYNAMIC_LIBRARY_H_
#define FDKEYS_SOURCES_DYNAMIC_LIBRARY_H_

#include <string>

namespace fdkeys {

class dynamic_library {
 public:
  /// Opens `soname`; when it cannot, error() says so, naming the library
  /// `name` and the Debian `package` that holds it. Never closed: the
  /// functions taken from it stay valid.
  dynamic_library(const char* soname, const char* name, const char* package);

  bool opened() const { return handle_ != nullptr; }

  /// Sets `out` to the library's function `symbol`; false, with error()
  /// naming it, when the library lacks it.
  template <typename Function>
  bool resolve(const char* symbol, Function& out) {
    out = reinterpret_cast<Function>(find(symbol));
    return out != nullptr;
  }

  const std::string& error() const { return error_; }

 private:
  void* find(const char* symbol);

  void* handle_ = nullptr;
  std::string name_;
  std::string error_;
};

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_DYNAMIC_LIBRARY_H_
