# Set-up: `make run` builds, installs under build/suite/ and starts the suite;
# `make test` installs what is missing, builds with sanitizers and runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
REL := build/release
TST := build/test
BENCH := build/bench
SUITE := build/suite
DEBS := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libvterm-dev mtools dosfstools faketime units mandoc
# The terminal tests drive a stock xterm on a virtual display too.
DEBS += xterm xvfb xdotool
# Only the benchmarks need Google Benchmark and ncurses (the peer program the
# suite is measured against); running the suite does not.
BENCH_DEBS := libbenchmark-dev libncurses-dev

.PHONY: run suite test bench fuzz deps clean install uninstall deb
# make install puts the suite under $(DESTDIR)$(PREFIX) and writes nowhere else.
PREFIX ?= /usr/local
DESTDIR ?=

deps:
	@bash .ci/deps $(DEBS)

# Configured every time, so a release folder made with the benchmarks on
# drops them.
suite: deps
	cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV3_TESTS=OFF -DCV3_BENCH=OFF
	cmake --build $(REL) -j $(JOBS)
	bash .ci/install-suite $(REL)/bin $(SUITE)

run: suite
	@if [ -x $(SUITE)/corv310/cv310 ]; then exec $(SUITE)/corv310/cv310; \
	 else echo "No program of the suite is installed yet."; fi

test: deps
	cmake -S . -B $(TST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV3_SANITIZE=ON -DCV3_TESTS=ON
	cmake --build $(TST) -j $(JOBS)
	cd $(TST) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The release build of make suite, laid out for the whole machine by the
# script the install test runs too.
install:
	cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV3_TESTS=OFF -DCV3_BENCH=OFF
	cmake --build $(REL) -j $(JOBS)
	bash packaging/install $(REL)/bin "$(DESTDIR)$(PREFIX)"

uninstall:
	bash packaging/install --uninstall "$(DESTDIR)$(PREFIX)"

deb: suite
	@bash .ci/deps dpkg-dev
	bash packaging/make-deb $(REL)/bin build

# A release build of its own, with the benchmarks and probes.
bench: deps
	@bash .ci/deps $(BENCH_DEBS)
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV3_TESTS=OFF -DCV3_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS)
	bash bench/run $(BENCH)

fuzz: deps
	@bash .ci/deps clang libclang-rt-14-dev
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV3_TESTS=OFF -DCV3_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	bash fuzz/run build/fuzz

clean:
	rm -rf build
