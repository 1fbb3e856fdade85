#!/bin/sh
# The standalone driver with -seed and -runs hands the target the same inputs on every run (so
# runs can be profiled and compared), as many as asked after the seeds, and other ones for
# another seed; with -max_len none longer than that.
# Usage: standalone_driver_test.sh DRIVER SEEDS_FOLDER
set -eu
driver=$1
seeds=$2
count=$(find "$seeds" -maxdepth 1 -type f | wc -l)
run() { "$driver" -seed="$1" -runs=3000 -max_total_time=600 "$seeds" | grep '^inputs'; }
first=$(run 7)
second=$(run 7)
other=$(run 8)
fail() {
  echo "$1"
  echo "seed 7: $first; again: $second; seed 8: $other"
  exit 1
}
[ "$first" = "$second" ] || fail "the same seed gave other inputs"
[ "${first%% hash*}" = "inputs $((count + 3000))" ] || fail "not the seeds and 3000 more inputs"
[ "$first" != "$other" ] || fail "another seed gave the same inputs"
# With -max_len no input is longer, a seed's neither.
longest=$("$driver" -seed=7 -runs=3000 -max_len=1000 -max_total_time=600 "$seeds" | sed -n 's/^longest //p')
[ "$longest" -le 1000 ] || fail "an input of $longest bytes under -max_len=1000"
