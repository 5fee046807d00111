# The README's commands: `make run` builds and starts ditdah1 in ./work, `make test` builds
# and runs every test (the unit tests also under AddressSanitizer and UBSan with the C++
# library's checks, the real-sound tests also under ThreadSanitizer; see its legs below),
# `make bench` runs the benchmarks. Missing Debian packages are installed first.

BUILD      := build
SANITIZED  := build-sanitize
WORKDIR    := work
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS := -G Ninja

.PHONY: all build run run2 test unit-test sanitize-test bench deps deps-test deps-bench clean lint format deps-lint

all: build

deps:
	@scripts/install-deps.sh
deps-test:
	@scripts/install-deps.sh test
deps-bench:
	@scripts/install-deps.sh bench
deps-lint:
	@scripts/install-deps.sh lint

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p $(WORKDIR)
	@cd $(WORKDIR) && ../$(BUILD)/ditdah1

run2: build
	@mkdir -p $(WORKDIR)
	@cd $(WORKDIR) && ../$(BUILD)/ditdah2

# `make test` runs its legs side by side, each with its log in $(TEST_LOGS)/, then, once they are
# done and the machine is quiet, the real-time sound tests of every tree. It shows each leg's
# tests as they pass and ends with each leg's time and tests and the line "tests: N passed,
# N failed, N skipped". Each leg is a target of its own, with its real-time tests: `make
# test-unit`, `make test-sanitize`, `make test-tsan`, `make test-lint`, `make test-fuzz`. A new leg
# is a test-NAME target added to TEST_LEGS (and its build tree to REAL_TIME_TREES if it has one).
# `make test-debian13` runs `make test` again in a throw-away Debian 13 root (.ci/run does both).
TEST_LOGS       := $(BUILD)/test-logs
TSAN_BUILD      := build-tsan
TEST_LEGS       := lint unit sanitize tsan fuzz
REAL_TIME_TREES := $(BUILD) $(SANITIZED) $(TSAN_BUILD)
# What a leg run alone needs first; `make test` has done it once before starting them all.
LEG_NEEDS       ?= deps-test configure-tests
# In `make test` the legs leave their real-time tests to the quiet stage.
LEG_CTEST       ?=
# The compilers and clang-tidy run at a lower priority, so tests running meanwhile keep their pace.
BUSY            := nice -n 10
SANITIZER_ENV   := ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                   TSAN_OPTIONS=halt_on_error=1 GTEST_DEATH_TEST_STYLE=threadsafe

.PHONY: configure-tests $(addprefix test-,$(TEST_LEGS)) test-real-time tsan-test test-debian13 deps-debian13

test: deps-test configure-tests
	@scripts/run-legs.sh $(TEST_LOGS) "$(addprefix test-,$(TEST_LEGS))" test-real-time -- \
	  LEG_NEEDS= LEG_CTEST="-LE real_time"

configure-tests:
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON >/dev/null
	@cmake -S . -B $(SANITIZED) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_E2E=OFF -DDITDAH_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_E2E=OFF -DDITDAH_TSAN=ON \
	  -DCMAKE_BUILD_TYPE=Debug >/dev/null

# A fresh trixie root (mmdebstrap) in a scratch folder, the committed tree cloned into it and
# `make test` run there; skipped (exit 77) without root, mmdebstrap or the right to mount.
deps-debian13:
	@scripts/install-deps.sh debian13
test-debian13: deps-debian13
	@scripts/test-debian13.sh $(TEST_LOGS) $(JOBS)

test-lint: $(LEG_NEEDS)
	@LINT_BUILD=$(BUILD) LINT_JOBS=$(JOBS) $(BUSY) scripts/lint.sh

# The plain build's unit and end-to-end tests, with the package test and the validators.
test-unit: $(LEG_NEEDS)
	@$(BUSY) cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(LEG_CTEST)

# The unit tests again under AddressSanitizer and UBSan.
test-sanitize: $(LEG_NEEDS)
	@$(BUSY) cmake --build $(SANITIZED) -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZED) --output-on-failure -j $(JOBS) $(LEG_CTEST)

test-fuzz: $(LEG_NEEDS)
	@$(MAKE) --no-print-directory fuzz-smoke

# The tests that measure sound at the real pace, on no other load: one ctest per tree, the
# trees side by side (each test runs its own private sound server and uses little CPU).
# Each tree's log is $(TEST_LOGS)/test-real-time.TREE.log while they run (make test shows their
# progress from there), and joins this target's own output at the end.
test-real-time:
	@mkdir -p $(TEST_LOGS); for tree in $(REAL_TIME_TREES); do \
	  ( $(SANITIZER_ENV) ctest --test-dir $$tree --output-on-failure -L real_time \
	      >$(TEST_LOGS)/test-real-time.$$tree.log 2>&1; \
	    echo $$? >$$tree/real-time.status ) & \
	done; wait; failed=0; \
	for tree in $(REAL_TIME_TREES); do \
	  echo "== real-time tests of $$tree"; cat $(TEST_LOGS)/test-real-time.$$tree.log; \
	  [ "$$(cat $$tree/real-time.status)" = 0 ] || failed=$$((failed + 1)); \
	done; \
	echo "real-time: $$(( $(words $(REAL_TIME_TREES)) - failed )) trees passed, $$failed failed"; [ $$failed -eq 0 ]

# ThreadSanitizer over the real-sound tests (test_real): the sinks' device threads, the render
# side and the program's thread on their shared state, clean or the leg fails. In `make test`
# the leg only builds them; they run in the quiet stage with the other trees' real-time tests.
test-tsan: $(LEG_NEEDS)
	@$(BUSY) cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_real
	@if [ -z "$(LEG_CTEST)" ]; then \
	  $(SANITIZER_ENV) ctest --test-dir $(TSAN_BUILD) --output-on-failure -L real_time; \
	else echo "tsan: test_real built; its tests run in the quiet stage"; fi
tsan-test: test-tsan

bench: deps-bench
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@$(BUILD)/bench/ditdah_bench
	@python3 bench/process_bench.py $(BUILD)
	@python3 bench/render_bench.py $(BUILD)
	@python3 bench/sound_bench.py $(BUILD)
	@python3 bench/sound_matrix.py $(BUILD)
	@python3 bench/e2e_latency.py --build-dir $(BUILD) --program $(BUILD)/ditdah1
	@python3 bench/e2e_latency.py --build-dir $(BUILD) --program $(BUILD)/ditdah2

# `make lint` checks the formatting of every tracked C++ file and runs clang-tidy over every
# source (scripts/lint.sh); `make format` rewrites the files as clang-format lays them out.
lint: deps-lint
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON >/dev/null
	@LINT_BUILD=$(BUILD) LINT_JOBS=$(JOBS) scripts/lint.sh

format: deps-lint
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SANITIZED) $(TSAN_BUILD) $(FUZZ_BUILD)

# Reliability: the fuzz targets (clang, libFuzzer) over the corpora in fuzz/corpus, briefly in
# `make test`, longer with `make fuzz-long` (FUZZ_TIME seconds each); new inputs go to a
# scratch directory, so the corpora stay as committed. `make explore` runs the key-sequence
# explorer with a larger budget; `make soak` runs the ten-minute real run in tmux.
FUZZ_BUILD      := build-fuzz
FUZZ_TIME       ?= 15
FUZZ_LONG_TIME  ?= 600
FUZZ_TARGETS    := setup_reader file_run screen
# The distribution's default clang; FUZZ_CXX=clang++-19 (and FUZZ_CC) choose another.
FUZZ_CXX        ?= $(shell command -v clang++)
FUZZ_CC         ?= $(shell command -v clang)
EXPLORE_SEQUENCES ?= 50000

.PHONY: fuzz fuzz-smoke fuzz-long explore soak test-repeat

fuzz: $(if $(LEG_NEEDS),deps-test)
	@[ -n "$(FUZZ_CXX)" ] || { echo "fuzz: clang++ is missing"; exit 1; }
	@CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) $(CMAKE_ARGS) -DDITDAH_FUZZ=ON -DDITDAH_TESTS=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@$(BUSY) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

# The targets fuzz side by side, each with its log in $(FUZZ_BUILD)/.
fuzz-smoke: fuzz
	@for target in $(FUZZ_TARGETS); do \
	  ( scratch=$$(mktemp -d); \
	    ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_TIME) -max_len=4096 \
	      -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$${target}- $$scratch fuzz/corpus/$$target \
	      2>$(FUZZ_BUILD)/$$target.log; \
	    echo $$? >$(FUZZ_BUILD)/$$target.status; rm -rf $$scratch ) & \
	done; \
	echo "fuzz: $(FUZZ_TARGETS), $(FUZZ_TIME) s each"; wait; failed=0; \
	for target in $(FUZZ_TARGETS); do \
	  if [ "$$(cat $(FUZZ_BUILD)/$$target.status)" = 0 ]; then \
	    echo "fuzz: $$target $$(grep -h "stat::number_of_executed_units" $(FUZZ_BUILD)/$$target.log)"; \
	  else \
	    echo "fuzz: $$target failed:"; tail -40 $(FUZZ_BUILD)/$$target.log; failed=$$((failed + 1)); \
	  fi; \
	done; \
	echo "fuzz: $$(( $(words $(FUZZ_TARGETS)) - failed )) passed, $$failed failed"; [ $$failed -eq 0 ]

fuzz-long:
	@$(MAKE) --no-print-directory fuzz-smoke FUZZ_TIME=$(FUZZ_LONG_TIME)

explore: deps-test
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target test_reliability
	@DITDAH_EXPLORE_SEQUENCES=$(EXPLORE_SEQUENCES) DITDAH_EXPLORE_SEED=$${DITDAH_EXPLORE_SEED:-$$(date +%s)} \
	  $(BUILD)/tests/test_reliability --gtest_filter='KeySequenceExplorer.*'

soak: build
	@python3 tests/soak/real_soak.py $(BUILD)

# Steadiness: `make test-repeat N=20` builds the tests and runs the end-to-end tests N times,
# then reports the failures of each (logs of failing rounds in build/test-repeat/);
# EXCLUDE=regex leaves tests out (EXCLUDE=package skips the 2-minute package build).
N ?= 20
test-repeat: deps-test
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@python3 tests/e2e/repeat_rounds.py --build-dir $(BUILD) --rounds $(N) --jobs $(JOBS) \
	  $(if $(EXCLUDE),--exclude "$(EXCLUDE)")

# `make install` puts the programs, the desktop entry, man pages and docs under $(PREFIX) (inside
# $(DESTDIR) when given); `make install-strip` the same with the programs stripped of their
# debugging symbols; `make uninstall` removes them again. Build first as yourself (`make`), then
# install as root (`sudo make install`, or `make install` in a root shell): the build tree is
# only built here when it has no programs yet.
PREFIX ?= /usr/local
.PHONY: install install-strip uninstall package deps-package

define ensure-built
	@if [ ! -x $(BUILD)/ditdah1 ] || [ ! -x $(BUILD)/ditdah2 ]; then $(MAKE) --no-print-directory build; fi
	@cmake --build $(BUILD) -j $(JOBS) --target man_pages >/dev/null
endef

install:
	$(ensure-built)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

install-strip:
	$(ensure-built)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

uninstall:
	$(ensure-built)
	@DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(BUILD) "$(PREFIX)"

deps-package:
	@scripts/install-deps.sh package

# The Debian packages, built by dpkg-buildpackage with debhelper (debian/), land in $(BUILD):
# the native source package ditdah_<version>.dsc and .tar.xz, ditdah_<version>_<arch>.deb and
# its -dbgsym; lintian then checks them all and fails the target on any error or warning.
package: deps-package
	@scripts/build-package.sh $(BUILD) $(JOBS)
	@lintian --fail-on error,warning $(BUILD)/ditdah_*.changes
