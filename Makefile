# Two commands do everything on a fresh machine: `make demo` and `make test`.
BUILD     ?= build
BUILD_SAN ?= build-san
JOBS      ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# A compiler launcher speeds up every build after the first: ccache when it is
# installed, or whatever CMAKE_CXX_COMPILER_LAUNCHER names (empty for none).
CMAKE_CXX_COMPILER_LAUNCHER ?= $(shell command -v ccache 2>/dev/null)
CMAKE_LAUNCHER := $(if $(CMAKE_CXX_COMPILER_LAUNCHER),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CMAKE_CXX_COMPILER_LAUNCHER))

# A build from an empty tree says so before it starts, and roughly how much it
# compiles: every source file, or for the demo those outside the tests and
# the benchmarks (the build trees themselves are not counted).
SOURCES_OUTSIDE = $(shell find . -mindepth 1 \( -name '.*' -o -path './$(BUILD)' -o -path './$(BUILD_SAN)' $(1) \) \
                    -prune -o -name '*.cpp' -print | wc -l)
FIRST_BUILD_FILES = $(call SOURCES_OUTSIDE,)
demo: FIRST_BUILD_FILES = $(call SOURCES_OUTSIDE,-o -name tests -o -name bench)
LAUNCHER_NOTE := $(if $(CMAKE_CXX_COMPILER_LAUNCHER),$(notdir $(CMAKE_CXX_COMPILER_LAUNCHER)) keeps what it \
  compiles: later builds are quick.,Without a compiler launcher (ccache) each build from an empty tree takes as long.)
FIRST_BUILD = @echo "First build in $(1)/: about $(strip $(FIRST_BUILD_FILES)) files to compile at $(JOBS) jobs, \
  which takes minutes. $(LAUNCHER_NOTE)"

.PHONY: all deps build build-san test test-plain test-san format-check names-check demo clean

all: build

deps:
	@bash scripts/install-deps

# The plain tree keeps line tables only (-g1): a backtrace still names files
# and lines, and each file compiles in about a third less time; the sanitizer
# tree has the full debugging information.
$(BUILD)/CMakeCache.txt:
	$(call FIRST_BUILD,$(BUILD))
	cmake -S . -B $(BUILD) $(CMAKE_GEN) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLH_WERROR=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

$(BUILD_SAN)/CMakeCache.txt:
	$(call FIRST_BUILD,$(BUILD_SAN))
	cmake -S . -B $(BUILD_SAN) $(CMAKE_GEN) $(CMAKE_LAUNCHER) -DCMAKE_BUILD_TYPE=Debug -DPLH_WERROR=ON -DPLH_SANITIZE=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-san: deps $(BUILD_SAN)/CMakeCache.txt
	cmake --build $(BUILD_SAN) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

format-check: deps
	@JOBS=$(JOBS) bash scripts/check-format

names-check:
	@bash scripts/check-p-names
	@bash scripts/check-given-names

test: format-check names-check test-plain test-san

# The session plays on a copy of the example mailbox, so that the client's
# command bars are kept beside it and not beside the example; the mailbox as
# the session leaves it is written to a file of its own, never onto the one
# played. Its clock starts at a fixed time, as the sandbox's own test of it
# does, so that two runs print the same account and write the same files.
# Only what the session loads is built: the sandbox pulls in the
# deliverables, the error-log server and the host's libraries.
DEMO_AT := 2024-05-06 09:00:00

demo: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target sandbox
	mkdir -p $(BUILD)/demo && cp examples/office.json $(BUILD)/demo/office.json
	rm -f $(BUILD)/demo/office.commandbars $(BUILD)/demo/office-after.json
	cd $(BUILD)/demo && ../sandbox/sandbox --script $(CURDIR)/examples/office.script --at "$(DEMO_AT)" \
	  --write office-after.json office.json
	$(BUILD)/sandbox/sandbox --controls-picture $(BUILD)/label-controls.png

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
