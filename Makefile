# Set-up: `make run` builds, installs under build/suite/ and starts the suite;
# `make test` installs what is missing, builds with sanitizers and runs every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
REL := build/release
TST := build/test
BENCH := build/bench
SUITE := build/suite
DEBS := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libvterm-dev mtools dosfstools faketime units mandoc
# The install test checks the desktop entry and reads the programs' ELF headers.
DEBS += desktop-file-utils binutils
# The terminal tests drive a stock xterm and a kitty on a virtual display too.
DEBS += xterm kitty xvfb xdotool
# The label tests mount disks with the FAT peer's FUSE server.
DEBS += fusefat
# Only the benchmarks need Google Benchmark, ncurses (the peer program the
# suite is measured against) and valgrind (whose callgrind counts each
# start's instructions); running the suite does not.
BENCH_DEBS := libbenchmark-dev libncurses-dev valgrind

.PHONY: release run suite test bench fuzz deps clean install uninstall deb
# make install puts the suite under $(DESTDIR)$(PREFIX) and writes nowhere else.
PREFIX ?= /usr/local
DESTDIR ?=

deps:
	@bash .ci/deps $(DEBS)

# The release programs of make suite, make install and the tests. Configured
# every time, so a release folder made with the benchmarks on drops them.
define release-build
cmake -S . -B $(REL) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCV3_TESTS=OFF -DCV3_BENCH=OFF
cmake --build $(REL) -j $(JOBS)
endef

release:
	$(release-build)

suite: deps
	$(release-build)
	bash .ci/install-suite $(REL) $(SUITE)

run: suite
	@if [ -x $(SUITE)/corv310/cv310 ]; then exec $(SUITE)/corv310/cv310; \
	 else echo "No program of the suite is installed yet."; fi

# The tests also check the release programs (how they are linked, and that
# LD_PRELOAD tools reach them), so the release build comes first.
test: deps
	$(release-build)
	cmake -S . -B $(TST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCV3_SANITIZE=ON -DCV3_TESTS=ON \
	  -DCV3_RELEASE_DIR=$(CURDIR)/$(REL)
	cmake --build $(TST) -j $(JOBS)
	cd $(TST) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Thin wrappers over CMake's install rules: the same tree as
# DESTDIR=x cmake --install build/release --prefix PREFIX.
install:
	$(release-build)
	DESTDIR="$(DESTDIR)" cmake --install $(REL) --prefix "$(PREFIX)"

# Takes away what the last make install wrote, as CMake's manifest lists it,
# under the same DESTDIR.
uninstall:
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --build $(REL) --target uninstall

# The package is built by dpkg-buildpackage from a copy of the sources in
# build/deb, so that what it writes beside the source folder stays inside this
# one; the copy holds the files git knows (or would take), not build/. Its
# files all bear the time of the last commit, the time the package gives every
# file, so that the package is the same whenever and wherever it is built.
DEB_DEBS := cmake ninja-build g++ build-essential dpkg-dev debhelper lintian
DEB_SRC := build/deb/corvane3
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
deb:
	@bash .ci/deps $(DEB_DEBS)
	rm -rf build/deb
	mkdir -p $(DEB_SRC)
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  git ls-files -z --cached --others --exclude-standard | \
	    while IFS= read -r -d '' f; do [ ! -e "$$f" ] || printf '%s\0' "$$f"; done | \
	    xargs -0 cp -d --preserve=mode --parents -t $(DEB_SRC); \
	else \
	  tar -c --exclude=./build --exclude=./.git . | tar -x -C $(DEB_SRC); \
	fi
	$(if $(SOURCE_DATE_EPOCH),find $(DEB_SRC) -exec touch -h -d @$(SOURCE_DATE_EPOCH) {} +)
	cd $(DEB_SRC) && env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
	  $(if $(SOURCE_DATE_EPOCH),SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH)) \
	  dpkg-buildpackage -us -uc -b -j$(JOBS)
	deb=corvane3_$$(dpkg-parsechangelog -l debian/changelog -SVersion)_$$(dpkg --print-architecture).deb; \
	  mv build/deb/$$deb build/$$deb && \
	  echo "lintian build/$$deb:" && lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs build/$$deb && \
	  echo "build/$$deb"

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
