#!/usr/bin/env bash
# report.sh - Runs keyfind, fdfamily, fdnormal --keys and fdnormal's whole
# report on a ladder of sizes of every input family and writes
# docs/performance.md and docs/performance.png.
#
#   bench/report.sh [BUILD_DIR]
#
# BUILD_DIR holds an optimised build (default: build/release, configured and
# built with the release preset when it has no programs yet). Each run gets
# FDKEYS_REPORT_LIMIT seconds (default 10); a family's ladder stops at the
# first run that does not finish in time. FDKEYS_REPORT_ONLY=size runs only
# the rows of the whole report at any size and rewrites that section. The plot needs gnuplot (Debian:
# gnuplot-nox); without it the tables are still written and the command says
# so. The notes at the end of the report come from bench/performance-notes.md.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
limit=${FDKEYS_REPORT_LIMIT:-10}
bin=$build/bin

if [[ ! -x $bin/keyfind || ! -x $bin/fdnormal || ! -x $bin/fdgen ||
      ! -x $bin/fdrun ]]; then
  if [[ $# -gt 0 ]]; then
    echo "report.sh: $bin has no keyfind, fdfamily, fdnormal, fdgen and" \
         "fdrun; build it first" >&2
    exit 2
  fi
  (cd "$root" && cmake --preset release && cmake --build --preset release \
     --target keyfind fdfamily fdnormal fdgen fdrun)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The ladders: sizes per program and family. random N runs N dependencies
# over N attributes, seed 1; dense N is {Ai} -> {Aj} for i < N, j < N/10.
declare -A ladder=(
  [keyfind:pairs]="2 4 6 8 9 10 11 12 13 14"
  [keyfind:cycle]="10 50 100 200 300 500 700 1000 1500 2000"
  [keyfind:star]="10 100 300 1000 2000 3000 5000 10000"
  [keyfind:wide]="21 50 100 200 400 600 800 1000 1200 1500 2000"
  [keyfind:random]="10 20 50 100 200 300 500 700 1000"
  [fdfamily:pairs]="1 2 3 4 5 6 7"
  [fdfamily:cycle]="4 6 8 10 12 14 16 18 20 22 24 28 32"
  [fdfamily:star]="2 3 4 5 6 7 8 9 10 11"
  [fdfamily:wide]="21 23 25 27 29 31 33 35 37 39 41"
  [fdfamily:random]="4 6 8 10 12 14 16 18 20"
  [keyfind:dense]="10 20 50 100 200 300"
  [fdfamily:dense]="2 4 6 8"
  [fdnormal:pairs]="2 4 6 8 10 12 13 14 15 16 17 18 19"
  [fdnormal:cycle]="10 100 500 1000 2000 5000 10000 20000"
  [fdnormal:star]="10 100 1000 10000 30000 50000"
  [fdnormal:wide]="21 100 400 1000 2000 5000 10000 20000 30000"
  [fdnormal:random]="10 20 50 100 200 500 1000 2000 5000 10000 20000"
  [fdnormal:dense]="10 100 300 1000 2000"
  [report:pairs]="2 4 6 8 10 12 13 14 15 16 17"
  [report:cycle]="10 100 500 1000 2000 5000 10000"
  [report:star]="10 100 1000 10000 30000"
  [report:wide]="21 100 400 1000 2000 5000 10000"
  [report:random]="10 20 50 100 200 500 1000 2000"
  [report:dense]="10 100 300 1000 2000"
)
families="pairs cycle star wide random dense"
programs="keyfind fdfamily fdnormal report"
# fdnormal's ladders end where its dense attribute sets (two per dependency,
# a bit per attribute each) would take more than a few hundred MB.
# fdnormal runs with --keys: the key list alone, as keyfind lists it; report
# is fdnormal's whole report, every section.
declare -A arguments=([keyfind]="" [fdfamily]="" [fdnormal]="--keys"
                      [report]="")
declare -A binary=([keyfind]=keyfind [fdfamily]=fdfamily [fdnormal]=fdnormal
                   [report]=fdnormal)

# fdgen's arguments for size n of a family.
generate() {
  case $1 in
    random) "$bin/fdgen" random "$2" "$2" 1 ;;
    dense) "$bin/fdgen" dense "$2" $(($2 / 10 > 0 ? $2 / 10 : 1)) ;;
    *) "$bin/fdgen" "$1" "$2" ;;
  esac
}

# The whole report at any size: one row per target, fastest of three, with
# whether the BCNF section is exact. Written between the markers below, so
# FDKEYS_REPORT_ONLY=size bench/report.sh can redo these rows alone.
size_row() {  # label, target, input file, fdnormal options...
  local label=$1 target=$2 input=$3 best="" best_kb="" status secs kb i
  shift 3
  for i in 1 2 3; do
    read -r status secs kb < <("$bin/fdrun" 60 "$input" "$work/out.txt" \
                               "$bin/fdnormal" "$@")
    if [[ $status != 0 ]]; then
      best="$status"
      break
    fi
    if [[ -z $best ]] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'
    then
      best=$secs
      best_kb=$kb
    fi
  done
  local exact="-" mb
  if [[ $# -eq 0 && -z ${best//[0-9.]/} ]]; then
    exact=yes
    if grep -q "^not exact" "$work/out.txt"; then exact=no; fi
  fi
  mb=$(awk -v k="${best_kb:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
  echo "| $label | ${*:-(whole report)} | $best | $mb | $exact | $target |" \
    >>"$work/size-targets.txt"
  echo "size $label $*: $best s, $mb MB, exact $exact" >&2
}
size_targets() {
  : >"$work/size-targets.txt"
  local input=$work/size.fd
  "$bin/fdgen" random 1000 1000 1 >"$input"
  size_row "random 1,000" "<= 1 s, exact" "$input"
  "$bin/fdgen" random 10000 10000 1 >"$input"
  size_row "random 10,000" "<= 10 s, exact" "$input"
  "$bin/fdgen" star 50000 >"$input"
  size_row "star 50,000" "<= 0.5 s, <= 64 MB" "$input" --keys
  "$bin/fdgen" star 30000 >"$input"
  size_row "star 30,000" "<= 2 s, <= 256 MB" "$input"
  "$bin/fdgen" cycle 20000 >"$input"
  size_row "cycle 20,000" "<= 1 s" "$input" --keys
  if [[ -x $bin/hostile_gen ]]; then
    mkdir -p "$work/hostile"
    "$bin/hostile_gen" "$work/hostile" >/dev/null 2>&1 || true
    size_row "hostile 100,000 dependencies" "<= 1 s" \
      "$work/hostile/many_dependencies.in"
  fi
  "$bin/fdgen" dense 1000 100 >"$input"
  size_row "dense 1,000 (100,000 dependencies)" "<= 0.5 s, <= 128 MB" "$input"
  "$bin/fdgen" pairs 16 >"$input"
  size_row "pairs 16" "<= 0.33 s" "$input" --keys
  "$bin/fdgen" pairs 12 >"$input"
  size_row "pairs 12" "<= 0.017 s" "$input" --keys
  "$bin/fdgen" cycle 2000 >"$input"
  size_row "cycle (chain) 2,000" "<= 0.042 s" "$input" --keys
}
size_section() {
  echo "<!-- size targets -->"
  echo "## The whole report at any size"
  echo
  echo "Fastest of three runs, peak memory of that run; exact: the report has"
  echo "no \"not exact\" line (the BCNF decomposition is exact at every size)."
  echo "The hostile input is tests/hostile's many_dependencies case."
  echo
  echo "| input | options | seconds | peak MB | exact | target |"
  echo "|---|---|---:|---:|---|---|"
  cat "$work/size-targets.txt"
  echo "<!-- /size targets -->"
}

if [[ ${FDKEYS_REPORT_ONLY:-} == size ]]; then
  # These rows alone, into the section of the existing page.
  doc=$root/docs/performance.md
  size_targets
  size_section >"$work/section.md"
  if grep -q "^<!-- size targets -->" "$doc"; then
    awk -v section="$work/section.md" '
      /^<!-- size targets -->/ { while ((getline l < section) > 0) print l; skip = 1; next }
      /^<!-- \/size targets -->/ { skip = 0; next }
      !skip { print }' "$doc" >"$doc.tmp"
  else
    { cat "$doc"; echo; cat "$work/section.md"; } >"$doc.tmp"
  fi
  mv "$doc.tmp" "$doc"
  echo "wrote the size rows of $doc" >&2
  exit 0
fi

declare -A largest
results=$work/results.txt
: >"$results"

for prog in $programs; do
  for fam in $families; do
    largest[$prog:$fam]="-"
    : >"$work/$prog-$fam.dat"
    for n in ${ladder[$prog:$fam]}; do
      generate "$fam" "$n" >"$work/in.fd"
      # shellcheck disable=SC2086 # the arguments split on purpose
      read -r status secs kb < <("$bin/fdrun" "$limit" "$work/in.fd" \
                                 "$work/out.txt" "$bin/${binary[$prog]}" \
                                 ${arguments[$prog]})
      mb=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')
      if [[ $status == 0 ]]; then
        # keyfind and fdfamily list keys after a heading, fdnormal --keys
        # alone, the report under its heading up to an empty line.
        keys=$(awk -v all="${arguments[$prog]}" '
                 /^Candidate keys/ { r = 1; next }
                 r && /^$/ { r = 0 }
                 (f || r || all != "") && /^\{/ { n++ }
                 /^Candidate Keys$/ { f = 1 }
                 END { print n + 0 }' "$work/out.txt")
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$prog" "$fam" "$n" "$keys" \
          "$secs" "$mb" >>"$results"
        echo "$n $secs" >>"$work/$prog-$fam.dat"
        largest[$prog:$fam]=$n
        echo "$prog $fam $n: $keys keys, $secs s, $mb MB" >&2
      else
        case $status in
          timeout) label="> $limit s" ;;
          signal:*) label="killed by signal ${status#signal:}" ;;
          *) label="exit status $status" ;;
        esac
        printf '%s\t%s\t%s\t-\t%s\t%s\n' "$prog" "$fam" "$n" "$label" \
          "$mb" >>"$results"
        echo "$prog $fam $n: $label" >&2
        break
      fi
    done
  done
done

# The five shapes fdnormal --keys is held to, and the two the whole report
# is, each the fastest of three.
: >"$work/targets.txt"
: >"$work/report-targets.txt"
targets=$work/targets.txt
options=--keys
target_run() {  # label, target, fdgen arguments...
  local label=$1 target=$2 best="" best_kb="" status secs kb i
  shift 2
  "$bin/fdgen" "$@" >"$work/in.fd"
  for i in 1 2 3; do
    # shellcheck disable=SC2086 # no options is none, not an empty one
    read -r status secs kb < <("$bin/fdrun" 60 "$work/in.fd" "$work/out.txt" \
                               "$bin/fdnormal" $options)
    if [[ $status != 0 ]]; then
      best="$status"
      break
    fi
    if [[ -z $best ]] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'
    then
      best=$secs
      best_kb=$kb
    fi
  done
  local keys mb
  # The key lines of --keys, of the report's key section; JSON: not counted.
  keys=$(awk 'NR == 1 { mode = /^Relation$/ ? "report" : /^[{]"/ ? "json" : "keys" }
              mode == "report" && /^Candidate keys/ { r = 1; next }
              r && /^$/ { r = 0 }
              (mode == "keys" || r) && /^[{]/ { n++ }
              END { print mode == "json" ? "-" : n + 0 }' "$work/out.txt")
  mb=$(awk -v k="${best_kb:-0}" 'BEGIN { printf "%.1f", k / 1024 }')
  echo "| $label | $keys | $best | $mb | $target |" >>"$targets"
  echo "target $label ${options:-(report)}: $keys keys, $best s, $mb MB" >&2
}
target_run "pairs 12" "<= 0.05 s" pairs 12
target_run "pairs 16" "<= 4 s, <= 64 MB" pairs 16
target_run "cycle (chain) 2,000" "<= 0.5 s" cycle 2000
target_run "star 10,000" "<= 0.5 s" star 10000
target_run "dense 1,000 (100,000 dependencies)" "<= 1 s" dense 1000 100
targets=$work/report-targets.txt
options=
target_run "dense 1,000 (100,000 dependencies)" "<= 1 s" dense 1000 100
target_run "pairs 16" "<= 5 s but the BCNF section" pairs 16
options=--json
target_run "dense 1,000, --json" "<= 1 s" dense 1000 100
target_run "pairs 16, --json" "<= 5 s but the BCNF section" pairs 16

doc=$root/docs/performance.md
png=$root/docs/performance.png
mkdir -p "$root/docs"
size_targets

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null \
      || true)
{
  echo "# Performance"
  echo
  echo "Generated by \`bench/report.sh\`; do not edit by hand (the notes at"
  echo "the end come from \`bench/performance-notes.md\`)."
  echo
  echo "Each row is one run of the program on the input that"
  echo "\`fdgen FAMILY SIZE\` writes (\`fdgen random SIZE SIZE 1\` for random,"
  echo "\`fdgen dense SIZE SIZE/10\` for dense); fdnormal runs as"
  echo "\`fdnormal --keys\`, report as plain \`fdnormal\` (every section),"
  echo "timed by \`fdrun\`: wall time, and peak resident memory of the whole"
  echo "process. A ladder stops at the first size that does not finish within"
  echo "$limit s. Machine: ${cpu:-unknown}, $(nproc) cores; one core used."
  echo
  echo "Families: **pairs N** is {Ai} -> {Bi} and {Bi} -> {Ai} for i = 1..N"
  echo "(2^N keys); **cycle N** is {A1} -> {A2} ... {AN} -> {A1} (N keys);"
  echo "**star N** is {Ai} -> {B} for i = 1..N (one key); **wide N** is an"
  echo "order schema (orders, lines, customers, employees, departments,"
  echo "products, suppliers) grown by dimension tables to N attributes (keys"
  echo "{LineNo,OrderNo} and {LineNo,OrderRef}); **random N** is N distinct"
  echo "random dependencies over N attributes; **dense N** is {Ai} -> {Aj}"
  echo "for i < N and j < N/10 (N²/10 dependencies, one key)."
  echo
  echo "## Largest size within $limit s"
  echo
  echo "| family | keyfind | fdfamily | fdnormal --keys | fdnormal report |"
  echo "|---|---|---|---|---|"
  for fam in $families; do
    echo "| $fam | ${largest[keyfind:$fam]} | ${largest[fdfamily:$fam]} |" \
         "${largest[fdnormal:$fam]} | ${largest[report:$fam]} |"
  done
  echo
  echo "## fdnormal --keys on the target shapes"
  echo
  echo "Fastest of three runs; peak memory of that run."
  echo
  echo "| input | keys | seconds | peak MB | target |"
  echo "|---|---:|---:|---:|---|"
  cat "$work/targets.txt"
  echo
  echo "## fdnormal's whole report on the target shapes"
  echo
  echo "Every section, as text and as JSON; fastest of three runs."
  echo
  echo "| input | keys | seconds | peak MB | target |"
  echo "|---|---:|---:|---:|---|"
  cat "$work/report-targets.txt"
  echo
  size_section
  for prog in $programs; do
    echo
    echo "## $prog"
    for fam in $families; do
      echo
      echo "### $prog, $fam"
      echo
      echo "| size | keys | seconds | peak MB |"
      echo "|---:|---:|---:|---:|"
      awk -F'\t' -v p="$prog" -v f="$fam" '$1 == p && $2 == f {
        printf "| %s | %s | %s | %s |\n", $3, $4, $5, $6 }' "$results"
    done
  done
  echo
  echo "## Time against size"
  echo
  echo "![Seconds against size, per family](performance.png)"
  if [[ -f $here/performance-notes.md ]]; then
    echo
    cat "$here/performance-notes.md"
  fi
  # bench/discover.sh writes the last section; a full run keeps it.
  if [[ -f $doc ]]; then
    awk '/^## Dependency discovery$/ { keep = 1; print ""; } keep { print }' \
      "$doc"
  fi
} >"$doc.tmp"
mv "$doc.tmp" "$doc"
echo "wrote $doc" >&2

if ! command -v gnuplot >/dev/null 2>&1; then
  echo "report.sh: gnuplot not found: $png not made" \
       "(install it: apt-get install gnuplot-nox)" >&2
  exit 0
fi

plot_lines() {
  local prog=$1 sep="" fam
  for fam in $families; do
    if [[ -s $work/$prog-$fam.dat ]]; then
      printf '%s"%s" using 1:2 with linespoints title "%s"' \
        "$sep" "$work/$prog-$fam.dat" "$fam"
      sep=", "
    fi
  done
}

gnuplot <<EOF
set terminal pngcairo size 2000,500 noenhanced font ",10"
set output "$png"
set multiplot layout 1,4
set logscale xy
set xlabel "size (N)"
set ylabel "seconds"
set grid
set key top left
set yrange [0.001:*]
set title "keyfind"
plot $(plot_lines keyfind)
set title "fdfamily"
plot $(plot_lines fdfamily)
set title "fdnormal --keys"
plot $(plot_lines fdnormal)
set title "fdnormal report"
plot $(plot_lines report)
unset multiplot
EOF
echo "wrote $png" >&2
