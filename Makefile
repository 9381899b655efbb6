# The two commands of the README: `make run` and `make test`.
# Both install what is missing (as root with apt-get; otherwise they print the
# one apt-get line to run), configure and build with CMake.

PACKAGES := g++ cmake make pkg-config libgtest-dev libbenchmark-dev \
            libcairo2-dev libx11-dev python3-gemmi voro++ xvfb xauth
BUILD    := build
ASAN     := build-asan
JOBS     := $(shell nproc 2>/dev/null || echo 2)
DATADIRS := zetodata zetoprnt zetovoid kavoprnt ruvadata rggen

.PHONY: run test deps build build-asan clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "missing packages; run:  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF >/dev/null
	cmake --build $(ASAN) -j $(JOBS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) -LE reference

run: build
	@mkdir -p work && cd work && mkdir -p $(DATADIRS)
	@cp -n data/rggen/rg* work/rggen/ 2>/dev/null || true
	@for f in data/examples/*; do \
	  [ -f "$$f" ] || continue; \
	  case "$$f" in *.path) cp -n "$$f" work/ruvadata/$$(basename "$$f" .path);; \
	                *.crystal) cp -n "$$f" work/zetodata/$$(basename "$$f" .crystal);; esac; \
	done
	cd work && ../$(BUILD)/bin/zeto95

clean:
	rm -rf $(BUILD) $(ASAN)
