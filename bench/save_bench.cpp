// Saving the state file against writing the same 13312 bytes by hand into the same folder: a
// bare write made durable with fsync; the same write renamed over the old file, as a save does;
// and that with the folder's sync as well, which a save does not wait for.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "bench/bench_support.h"
#include "persistence/state_file.h"

namespace {

// The Screen constructor removes everything under the root, so the bare benchmarks create this
// folder after it; open() makes no missing directories.
std::filesystem::path Folder() { return bench::Root() / "Windows"; }

void SaveStateFile(benchmark::State& state) {
    // Screen adds 52 to the height for the device's screen, so 268 gives 240 x 320.
    bench::Screen screen(240, 268);
    LoadState();  // the defaults
    for (auto _ : state) SaveState();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStateFileSize);
}
// Real time, because a thread waiting for the disk uses almost no CPU time, which would flatter
// the rate.
BENCHMARK(SaveStateFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

// True only when all the bytes were written, synced and closed without error; a short write counts
// as a failure and is not continued.
bool WriteAndSync(const std::filesystem::path& file, const std::vector<char>& bytes) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return close(fd) == 0 && written;
}

void BareWriteAndSync(benchmark::State& state) {
    bench::Screen screen(240, 268);
    std::filesystem::create_directories(Folder());
    const std::vector<char> bytes(kStateFileSize, 'x');
    const std::filesystem::path file = Folder() / "bare.dat";
    // The same file is truncated and rewritten in place each time, without a rename.
    for (auto _ : state)
        if (!WriteAndSync(file, bytes)) state.SkipWithError("the write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStateFileSize);
}
BENCHMARK(BareWriteAndSync)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BareWriteSyncAndRename(benchmark::State& state) {
    bench::Screen screen(240, 268);
    std::filesystem::create_directories(Folder());
    const std::vector<char> bytes(kStateFileSize, 'x');
    const std::filesystem::path temporary = Folder() / "bare.dat.new", file = Folder() / "bare.dat";
    // The rename runs only after the data is synced, so the final name never points at contents
    // still waiting to be written.
    for (auto _ : state)
        if (!WriteAndSync(temporary, bytes) || rename(temporary.c_str(), file.c_str()) != 0)
            state.SkipWithError("the write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStateFileSize);
}
BENCHMARK(BareWriteSyncAndRename)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BareWriteRenameAndSyncFolder(benchmark::State& state) {
    bench::Screen screen(240, 268);
    std::filesystem::create_directories(Folder());
    const std::vector<char> bytes(kStateFileSize, 'x');
    const std::filesystem::path temporary = Folder() / "bare.dat.new", file = Folder() / "bare.dat";
    // Opened once, outside the timed loop; syncing this descriptor makes the rename itself
    // durable, which the file's own fsync does not promise.
    const int folder = open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        if (!WriteAndSync(temporary, bytes) || rename(temporary.c_str(), file.c_str()) != 0 || fsync(folder) != 0)
            state.SkipWithError("the write failed");
    }
    close(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStateFileSize);
}
BENCHMARK(BareWriteRenameAndSyncFolder)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
