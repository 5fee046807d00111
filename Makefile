# The README's commands: `make run` builds and starts ditdah1 in ./work, `make test` builds
# and runs every test (the unit tests also under AddressSanitizer and UBSan with the C++
# library's checks, the real-sound tests also under ThreadSanitizer), `make bench`
# runs the benchmarks. Missing Debian packages are installed first.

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

test: deps-test
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@LINT_BUILD=$(BUILD) LINT_JOBS=$(JOBS) scripts/lint.sh
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@cmake -S . -B $(SANITIZED) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_E2E=OFF -DDITDAH_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(SANITIZED) -j $(JOBS)
	@ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZED) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory tsan-test
	@$(MAKE) --no-print-directory fuzz-smoke

# ThreadSanitizer over the real-sound tests (test_real): the sinks' device threads, the render
# side and the program's thread on their shared state, clean or the target fails.
TSAN_BUILD := build-tsan
.PHONY: tsan-test
tsan-test: deps-test
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_E2E=OFF -DDITDAH_TSAN=ON \
	  -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_real
	@TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/tests/test_real --gtest_death_test_style=threadsafe

bench: deps-bench
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DDITDAH_TESTS=ON -DDITDAH_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@$(BUILD)/bench/ditdah_bench
	@python3 bench/process_bench.py $(BUILD)
	@python3 bench/render_bench.py $(BUILD)
	@python3 bench/sound_bench.py $(BUILD)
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
FUZZ_CXX        ?= $(shell command -v clang++-14 || command -v clang++)
FUZZ_CC         ?= $(shell command -v clang-14 || command -v clang)
EXPLORE_SEQUENCES ?= 50000

.PHONY: fuzz fuzz-smoke fuzz-long explore soak test-repeat

fuzz: deps-test
	@[ -n "$(FUZZ_CXX)" ] || { echo "fuzz: clang++ is missing"; exit 1; }
	@CC=$(FUZZ_CC) CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) $(CMAKE_ARGS) -DDITDAH_FUZZ=ON -DDITDAH_TESTS=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzz,$(FUZZ_TARGETS))

fuzz-smoke: fuzz
	@for target in $(FUZZ_TARGETS); do \
	  scratch=$$(mktemp -d); \
	  echo "fuzz: $$target for $(FUZZ_TIME) s"; \
	  ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_TIME) -max_len=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$${target}- $$scratch fuzz/corpus/$$target \
	    2>$(FUZZ_BUILD)/$$target.log || { tail -40 $(FUZZ_BUILD)/$$target.log; rm -rf $$scratch; exit 1; }; \
	  grep -h "stat::number_of_executed_units" $(FUZZ_BUILD)/$$target.log; \
	  rm -rf $$scratch; \
	done
	@echo "fuzz: $(words $(FUZZ_TARGETS)) passed, 0 failed"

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
# ditdah_<version>-<revision>_<arch>.deb and its -dbgsym; lintian then checks them and fails
# the target on any error or warning.
package: deps-package
	@scripts/build-package.sh $(BUILD) $(JOBS)
	@lintian --fail-on error,warning $(BUILD)/ditdah_*.changes
