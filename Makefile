# The two commands of the README: `make run` and `make test`.
# Both install what is missing (as root with apt-get; otherwise they print the
# one apt-get line to run), configure and build with CMake. The output of
# apt-get, CMake and the compiler goes to a log file, which is shown in full
# when a step fails.

PACKAGES := g++ cmake make pkg-config libgtest-dev libbenchmark-dev \
            libcairo2-dev libx11-dev zlib1g-dev python3-gemmi python3-scipy voro++ xvfb xauth
PROGRAMS := zeto95 kavo95 ruvazeto ruvalerp ruvagen1 ruvagen2 ruvagen3 ruvagen4 ruvagen5
BUILD    := build
ASAN     := build-asan
JOBS     := $(shell nproc 2>/dev/null || echo 2)
DATADIRS := zetodata zetoprnt zetovoid kavoprnt ruvadata rggen

# $(call logged,LOG,COMMANDS): runs COMMANDS with their output in LOG; prints
# LOG and fails when they fail.
logged = mkdir -p $(dir $(1)) && { { $(2); } >$(1) 2>&1 || { cat $(1); echo "failed; the output above is in $(1)"; exit 1; }; }

.PHONY: run test deps programs build build-asan clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing (log: $(BUILD)/apt.log)"; \
	    $(call logged,$(BUILD)/apt.log,DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing); \
	  else \
	    echo "missing packages; run:  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

programs: deps
	@echo "building the nine programs in $(BUILD)/ (log: $(BUILD)/build.log) ..."
	@$(call logged,$(BUILD)/build.log,cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo && \
	  cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS))

build: deps
	@echo "building programs, tests and benchmarks in $(BUILD)/ (log: $(BUILD)/build.log) ..."
	@$(call logged,$(BUILD)/build.log,cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo && \
	  cmake --build $(BUILD) -j $(JOBS))

build-asan: deps
	@echo "building programs and tests with ASan/UBSan in $(ASAN)/ (log: $(ASAN)/build.log) ..."
	@$(call logged,$(ASAN)/build.log,cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF && \
	  cmake --build $(ASAN) -j $(JOBS))

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE reference

run: programs
	@mkdir -p work && cd work && mkdir -p $(DATADIRS)
	@cp -n data/rggen/rg* work/rggen/ 2>/dev/null || true
	@cp data/rggen/INDEX.txt work/rggen/
	@for f in data/examples/*; do \
	  [ -f "$$f" ] || continue; \
	  case "$$f" in *.path) cp -n "$$f" work/ruvadata/$$(basename "$$f" .path);; \
	                *.crystal) cp -n "$$f" work/zetodata/$$(basename "$$f" .crystal);; esac; \
	done
	@cd work && ../$(BUILD)/bin/zeto95

clean:
	rm -rf $(BUILD) $(ASAN)
