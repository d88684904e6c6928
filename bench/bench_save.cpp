// Saving the game: the full save (encode, temporary file with the old file's
// owner and mode, write, flush, rename, flush of the folder) beside a bare
// program that writes the same bytes to a temporary file, flushes it, renames
// it and flushes the folder, on the same disk. The save should cost at most
// 1.2 times the bare program.
//
// Each benchmark times every call on its own and reports the median and the
// 99th percentile (p50_us, p99_us) next to the mean. The files go to a fresh
// folder under $ESCAPE_BENCH_DIR, else under the current folder (the disk
// being measured).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "state/save_file.h"

namespace {

// The save after collecting items 7 and 3 with a few clues seen.
SaveRecord sample_record() {
    SaveRecord r;
    for (auto* f : {&r.hit_arr, &r.obj_eff_arr1, &r.obj_arr, &r.seen_arr, &r.code_arr, &r.door_arr})
        f->assign(105, false);
    r.obj_arr[7] = r.obj_arr[3] = true;
    r.seen_arr[2] = r.seen_arr[11] = true;
    r.inv_items = {0, 0, 0, 0, 7, 3};
    r.inv_capacity = 8;
    r.inv_version = 2;
    r.resume = true;
    return r;
}

struct BenchFolder {
    std::string path;
    BenchFolder() {
        const char* base = std::getenv("ESCAPE_BENCH_DIR");
        std::string pattern = std::string(base && *base ? base : ".") + "/bench_save.XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

template <class F>
void timed(benchmark::State& state, F&& once) {
    std::vector<double> us;
    us.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!once()) {
            state.SkipWithError("the write failed");
            break;
        }
        const std::chrono::duration<double, std::micro> dt = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(dt.count() * 1e-6);
        us.push_back(dt.count());
    }
    report(state, us);
}

// The whole save as the game does it, through the POSIX storage of desktop
// and headless.
void BM_SaveGame(benchmark::State& state) {
    eng::PosixStorage files;
    BenchFolder dir;
    const std::string path = dir.path + "/tavorlin_template_v29.txt";
    const SaveRecord record = sample_record();
    std::string error;
    timed(state, [&] { return save::write(files, path, record, error); });
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
}

// The bare program: the same bytes, the same durability, nothing else.
bool bare_write(const std::string& temp, const std::string& path, const std::string& folder,
                const std::vector<uint8_t>& bytes, bool flush) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (flush) ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (flush && ok) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) ::close(dir);
    }
    return ok;
}

void BM_BareWriteFsyncRename(benchmark::State& state) {
    BenchFolder dir;
    const std::string path = dir.path + "/tavorlin_template_v29.txt";
    const std::vector<uint8_t> bytes = encode_save(sample_record());
    timed(state, [&] { return bare_write(path + ".tmp", path, dir.path, bytes, true); });
}

// For scale: the bare program without the two flushes.
void BM_BareWriteRenameNoFlush(benchmark::State& state) {
    BenchFolder dir;
    const std::string path = dir.path + "/tavorlin_template_v29.txt";
    const std::vector<uint8_t> bytes = encode_save(sample_record());
    timed(state, [&] { return bare_write(path + ".tmp", path, dir.path, bytes, false); });
}

// Both in turn in one loop, so that both see the same disk at the same
// moments: the fairest comparison on a busy machine. Counters: the median and
// 99th percentile of each, and their ratios.
void BM_SaveGameBesideBare(benchmark::State& state) {
    eng::PosixStorage files;
    BenchFolder dir;
    const std::string path = dir.path + "/tavorlin_template_v29.txt";
    const std::string bare_path = dir.path + "/bare.txt";
    const SaveRecord record = sample_record();
    const std::vector<uint8_t> bytes = encode_save(record);
    std::vector<double> save_us, bare_us;
    std::string error;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool saved = save::write(files, path, record, error);
        const auto t1 = Clock::now();
        const bool bare = bare_write(bare_path + ".tmp", bare_path, dir.path, bytes, true);
        const auto t2 = Clock::now();
        if (!saved || !bare) {
            state.SkipWithError("the write failed");
            break;
        }
        save_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bare_us.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (save_us.empty()) return;
    std::sort(save_us.begin(), save_us.end());
    std::sort(bare_us.begin(), bare_us.end());
    const size_t mid = save_us.size() / 2, p99 = std::min(save_us.size() - 1, save_us.size() * 99 / 100);
    state.counters["save_p50_us"] = save_us[mid];
    state.counters["bare_p50_us"] = bare_us[mid];
    state.counters["save_p99_us"] = save_us[p99];
    state.counters["bare_p99_us"] = bare_us[p99];
    state.counters["ratio_p50"] = save_us[mid] / bare_us[mid];
    state.counters["ratio_p99"] = save_us[p99] / bare_us[p99];
}

// The format alone.
void BM_EncodeSave(benchmark::State& state) {
    const SaveRecord record = sample_record();
    for (auto _ : state) benchmark::DoNotOptimize(encode_save(record));
}

void BM_DecodeSave(benchmark::State& state) {
    const std::vector<uint8_t> bytes = encode_save(sample_record());
    SaveRecord out;
    std::string error;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode_save(bytes.data(), bytes.size(), out, error));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_SaveGame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWriteFsyncRename)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWriteRenameNoFlush)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGameBesideBare)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeSave)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
