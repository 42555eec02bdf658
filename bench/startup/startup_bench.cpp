// Start-up benchmark of Quillet.exe on the bundle of this build tree.
//
// For each run it starts a program with CreateProcessW and measures, with the
// performance counter from just before that call:
// - first frame: until the program's top-level window is visible. Quillet
//   keeps its main window hidden until the engine has drawn its first frame,
//   so from outside "visible" is "first frame drawn". The window is found by
//   polling (FindWindowExW by class and process id, IsWindowVisible) with a
//   1 ms sleep between polls; the mean poll interval is printed, and each
//   first-frame time is late by between 0 and one interval.
// - clean exit: WM_CLOSE is posted to that window as soon as it is seen, and
//   the time runs until the process has ended with exit code 0. "close to
//   exit" is the part after the WM_CLOSE.
// - peak memory: PeakWorkingSetSize and PeakPagefileUsage of the process
//   (GetProcessMemoryInfo), read while it runs, the last reading before it
//   ends kept (the values only grow).
//
// The programs, alternating in every round (the starting one rotates), after
// one unmeasured warm-up run each:
// - the reference: startup_minimal_window.exe beside this benchmark, which
//   registers a class, creates one window, draws one frame, shows the window
//   and exits on WM_CLOSE;
// - Quillet.exe as a user starts it (the application's demo: it initialises
//   the Firebase core and the default app and draws the outcome; the warm-up
//   run leaves the day's heartbeat behind, so measured runs only read it);
// - Quillet.exe with an idle channel script (one long "!sleep"), so that the
//   application does no channel work and waits for the engine to stop: what
//   the host, the embedding and the plugins cost on their own;
// - startup_window_with_libraries.exe: the reference program importing the
//   bundle's embedding and eight plugin libraries at load time, started in
//   the bundle folder so that it finds them there: what loading them costs;
// - startup_floor.exe, the floor: the same program with the nine libraries
//   that also does the work Quillet's design fixes before its first frame
//   and at its end (minimal_window.cpp: the parent's console, COM, the
//   command line, the monitor's DPI through the embedding, data/app.so
//   loaded, non-client DPI scaling, the theme value and the frame attribute,
//   the view's child window placed and focused; COM released at the end).
// The differences between these give where Quillet's start-up time goes,
// and the verdict sets the demo against the floor.
//
// Children get NUL as standard input and a file as standard output and
// error (a write to NUL costs milliseconds under Wine), and their own folder
// (the bundle for the last two programs) as working directory. Everything is
// bounded: a child that shows no window, or does not end, within 30 s is
// terminated and its run reported as failed.
//
// Usage: startup_bench [runs per program]   (default 15)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/win/unique_resource.h"
#include "base/win/utf16.h"
#include "bench/support/bench_support.h"

namespace {

constexpr int kDefaultRuns = 15;
constexpr DWORD kLimitMs = 30000;
constexpr DWORD kPollSleepMs = 1;
// Readings of the memory counters while the child shuts down.
constexpr DWORD kShutdownSampleMs = 2;
// Lets the previous child's Unix process finish ending before the next one
// starts, so that one run's tail does not land in the next run's figures.
constexpr DWORD kPauseBetweenRunsMs = 200;

constexpr wchar_t kQuilletWindowClass[] = L"FLUTTER_RUNNER_WIN32_WINDOW";
constexpr wchar_t kMinimalWindowClass[] = L"QUILLET_STARTUP_MINIMAL_WINDOW";
constexpr wchar_t kScriptVariable[] = L"QUILLET_CHANNEL_SCRIPT";
constexpr wchar_t kRepliesVariable[] = L"QUILLET_CHANNEL_REPLIES";
constexpr double kLimit = 1.10;

using quillet::win::UniqueFileHandle;
using quillet::win::UniqueHandle;

class Stopwatch {
 public:
  Stopwatch() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ms_per_tick_ = 1000.0 / static_cast<double>(frequency.QuadPart);
    QueryPerformanceCounter(&start_);
  }
  double ElapsedMs() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) * ms_per_tick_;
  }

 private:
  double ms_per_tick_ = 0;
  LARGE_INTEGER start_ = {};
};

struct Program {
  const char* label;
  std::wstring path;
  const wchar_t* window_class;
  // QUILLET_CHANNEL_SCRIPT for the child; empty leaves it unset.
  std::wstring channel_script;
  // Working folder of the child; empty for the program's own folder.
  std::wstring working_folder;
};

// Indices into the list of programs.
enum ProgramIndex : size_t {
  kMinimal,
  kQuilletDemo,
  kQuilletIdle,
  kWithLibraries,
  kFloor,
};

struct Sample {
  double created_ms = 0;  // CreateProcessW returned
  double visible_ms = 0;  // window visible: first frame
  double exit_ms = 0;     // process ended, from the start
  double close_ms = 0;    // process ended, from the WM_CLOSE
  SIZE_T peak_working_set = 0;
  SIZE_T peak_pagefile = 0;
};

struct PollStats {
  long long polls = 0;
  double polling_ms = 0;
};

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".")
                                     : path.substr(0, slash);
}

bool FileExists(const std::wstring& path) {
  return quillet::testing::PathExists(path) &&
         !quillet::testing::IsDirectory(path);
}

// A visible top-level window of class `window_class` owned by `process_id`,
// or null.
HWND FindVisibleWindow(DWORD process_id, const wchar_t* window_class) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, window_class, nullptr)) !=
         nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process_id && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// Keeps the highest peaks read so far; a read can fail once the process has
// ended (Wine reads the counters from the running Unix process).
void ReadPeakMemory(HANDLE process, Sample* sample) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return;
  sample->peak_working_set =
      std::max(sample->peak_working_set, counters.PeakWorkingSetSize);
  sample->peak_pagefile =
      std::max(sample->peak_pagefile, counters.PeakPagefileUsage);
}

void EndChild(HANDLE process) {
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
}

// One start of `program`; nullopt with `failure` set when it did not show its
// window and end cleanly within the limits.
std::optional<Sample> RunOnce(const Program& program, HANDLE input,
                              HANDLE output, PollStats* poll_stats,
                              std::string* failure) {
  // The child copies the environment when it is created.
  SetEnvironmentVariableW(kScriptVariable,
                          program.channel_script.empty()
                              ? nullptr
                              : program.channel_script.c_str());
  std::wstring command_line = L"\"" + program.path + L"\"";
  const std::wstring folder = program.working_folder.empty()
                                  ? FolderOf(program.path)
                                  : program.working_folder;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION info = {};

  Sample sample;
  const Stopwatch clock;
  // Inheriting handles passes NUL and the output file; no other handle of
  // this process is inheritable.
  if (!CreateProcessW(program.path.c_str(), command_line.data(), nullptr,
                      nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                      &info)) {
    *failure =
        "CreateProcessW failed (error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
  }
  const UniqueHandle thread(info.hThread);
  const UniqueHandle process(info.hProcess);
  sample.created_ms = clock.ElapsedMs();
  SetEnvironmentVariableW(kScriptVariable, nullptr);

  HWND window = nullptr;
  const double polling_from_ms = clock.ElapsedMs();
  long long polls = 0;
  for (;;) {
    ++polls;
    window = FindVisibleWindow(info.dwProcessId, program.window_class);
    if (window != nullptr) break;
    if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.get(), &code);
      *failure = "ended with exit code " + std::to_string(code) +
                 " before showing its window";
      return std::nullopt;
    }
    if (clock.ElapsedMs() > kLimitMs) {
      EndChild(process.get());
      *failure = "showed no window within 30 s";
      return std::nullopt;
    }
    Sleep(kPollSleepMs);
  }
  sample.visible_ms = clock.ElapsedMs();
  poll_stats->polls += polls;
  poll_stats->polling_ms += sample.visible_ms - polling_from_ms;

  ReadPeakMemory(process.get(), &sample);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const double closed_at_ms = clock.ElapsedMs();
  // The wait returns as soon as the process ends; its timeout only paces the
  // memory readings.
  while (WaitForSingleObject(process.get(), kShutdownSampleMs) ==
         WAIT_TIMEOUT) {
    if (clock.ElapsedMs() - closed_at_ms > kLimitMs) {
      EndChild(process.get());
      *failure = "did not end within 30 s of WM_CLOSE";
      return std::nullopt;
    }
    ReadPeakMemory(process.get(), &sample);
  }
  sample.exit_ms = clock.ElapsedMs();
  sample.close_ms = sample.exit_ms - closed_at_ms;
  // Windows keeps the counters of an ended process; Wine may not.
  ReadPeakMemory(process.get(), &sample);

  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  if (code != 0) {
    *failure = "ended with exit code " + std::to_string(code);
    return std::nullopt;
  }
  return sample;
}

using quillet::bench::Median;

template <typename Field>
std::vector<double> Column(const std::vector<Sample>& samples, Field field) {
  std::vector<double> column;
  for (const Sample& sample : samples) column.push_back(field(sample));
  return column;
}

double Mib(SIZE_T bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

struct Figures {
  double created_ms;
  double visible_ms;
  double visible_min_ms;
  double visible_max_ms;
  double exit_ms;
  double exit_min_ms;
  double exit_max_ms;
  double close_ms;
  double working_set_mib;
  double pagefile_mib;
};

Figures Summarise(const std::vector<Sample>& samples) {
  const std::vector<double> visible =
      Column(samples, [](const Sample& s) { return s.visible_ms; });
  const std::vector<double> exit =
      Column(samples, [](const Sample& s) { return s.exit_ms; });
  Figures figures;
  figures.created_ms =
      Median(Column(samples, [](const Sample& s) { return s.created_ms; }));
  figures.visible_ms = Median(visible);
  figures.visible_min_ms = *std::min_element(visible.begin(), visible.end());
  figures.visible_max_ms = *std::max_element(visible.begin(), visible.end());
  figures.exit_ms = Median(exit);
  figures.exit_min_ms = *std::min_element(exit.begin(), exit.end());
  figures.exit_max_ms = *std::max_element(exit.begin(), exit.end());
  figures.close_ms =
      Median(Column(samples, [](const Sample& s) { return s.close_ms; }));
  figures.working_set_mib = Median(
      Column(samples, [](const Sample& s) { return Mib(s.peak_working_set); }));
  figures.pagefile_mib = Median(
      Column(samples, [](const Sample& s) { return Mib(s.peak_pagefile); }));
  return figures;
}

void PrintFigures(const char* label, const Figures& f) {
  std::printf(
      "%-26s %7.1f ms (%6.1f..%6.1f)  %7.1f ms (%6.1f..%6.1f)  %7.1f ms  "
      "%6.1f ms  %6.1f MiB  %6.1f MiB\n",
      label, f.visible_ms, f.visible_min_ms, f.visible_max_ms, f.exit_ms,
      f.exit_min_ms, f.exit_max_ms, f.close_ms, f.created_ms, f.working_set_mib,
      f.pagefile_mib);
}

void PrintRatios(const char* label, const Figures& program,
                 const Figures& reference) {
  std::printf(
      "%-26s first frame %.2fx, clean exit %.2fx, close to exit %.2fx, "
      "peak working set %+.1f MiB, peak pagefile %+.1f MiB\n",
      label, program.visible_ms / reference.visible_ms,
      program.exit_ms / reference.exit_ms,
      program.close_ms / reference.close_ms,
      program.working_set_mib - reference.working_set_mib,
      program.pagefile_mib - reference.pagefile_mib);
}

void PrintDifference(const char* label, const Figures& program,
                     const Figures& reference) {
  std::printf("%-30s %+7.1f ms  %+7.1f ms  %+6.1f MiB\n", label,
              program.visible_ms - reference.visible_ms,
              program.exit_ms - reference.exit_ms,
              program.working_set_mib - reference.working_set_mib);
}

// Processor time of the processors this benchmark may run on (its
// affinity), to tell how busy they were while it ran (its own children
// included). Per processor from NtQuerySystemInformation, as GetSystemTimes
// sums every processor of the machine.
struct MachineTimes {
  ULONGLONG idle = 0;
  ULONGLONG total = 0;  // kernel (which includes idle) plus user
  int processors = 0;
};

struct ProcessorTimes {
  LARGE_INTEGER idle;
  LARGE_INTEGER kernel;
  LARGE_INTEGER user;
  LARGE_INTEGER reserved[2];
  ULONG interrupts;
};

std::optional<MachineTimes> ReadMachineTimes() {
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  static const Query query =
      reinterpret_cast<Query>(reinterpret_cast<void (*)()>(GetProcAddress(
          GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (query == nullptr ||
      !GetProcessAffinityMask(GetCurrentProcess(), &process_mask,
                              &system_mask)) {
    return std::nullopt;
  }
  std::vector<ProcessorTimes> times(64);
  ULONG length = 0;
  // 8: SystemProcessorPerformanceInformation, one record per processor.
  if (query(8, times.data(),
            static_cast<ULONG>(times.size() * sizeof(ProcessorTimes)),
            &length) < 0) {
    return std::nullopt;
  }
  MachineTimes machine;
  for (size_t i = 0; i < length / sizeof(ProcessorTimes); ++i) {
    if ((process_mask & (DWORD_PTR{1} << i)) == 0) continue;
    ++machine.processors;
    machine.idle += times[i].idle.QuadPart;
    machine.total += times[i].kernel.QuadPart + times[i].user.QuadPart;
  }
  return machine;
}

// A channel script that keeps the application waiting, without channel
// work, until the engine stops; removed with its folder when the benchmark
// ends.
class IdleScript {
 public:
  IdleScript() {
    static constexpr char kScript[] =
        "# Waits (for the engine to stop) without channel work.\n"
        "!sleep 600000\n";
    const std::filesystem::path path = folder_.path() / "idle_script.txt";
    if (quillet::testing::WriteFileBytes(path, kScript)) path_ = path.wstring();
  }
  IdleScript(const IdleScript&) = delete;
  IdleScript& operator=(const IdleScript&) = delete;

  // Empty when the script could not be written.
  const std::wstring& path() const { return path_; }

 private:
  quillet::testing::ScopedTempDir folder_;
  std::wstring path_;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = kDefaultRuns;
  if (argc > 1) runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::printf("usage: startup_bench [runs per program, at least 1]\n");
    return 2;
  }

  // This benchmark lands in <build>/bench; the bundle is <build>/bundle.
  const std::wstring bench_folder =
      quillet::testing::ExecutableDirectory().wstring();
  const std::wstring build_folder = FolderOf(bench_folder);
  IdleScript idle_script;
  if (idle_script.path().empty()) {
    std::printf("cannot write the idle channel script\n");
    return 1;
  }
  const std::wstring bundle_folder = build_folder + L"\\bundle";
  // In the order of ProgramIndex.
  const std::vector<Program> programs = {
      {"minimal window program", bench_folder + L"\\startup_minimal_window.exe",
       kMinimalWindowClass, L"", L""},
      {"Quillet.exe, demo", bundle_folder + L"\\Quillet.exe",
       kQuilletWindowClass, L"", L""},
      {"Quillet.exe, idle script", bundle_folder + L"\\Quillet.exe",
       kQuilletWindowClass, idle_script.path(), L""},
      {"minimal + bundle libraries",
       bench_folder + L"\\startup_window_with_libraries.exe",
       kMinimalWindowClass, L"", bundle_folder},
      {"floor (+ fixed work)", bench_folder + L"\\startup_floor.exe",
       kMinimalWindowClass, L"", bundle_folder},
  };
  for (const Program& program : programs) {
    if (!FileExists(program.path)) {
      std::printf("missing %s\n",
                  quillet::win::Utf16ToUtf8Lossy(program.path).c_str());
      return 1;
    }
  }

  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  const UniqueFileHandle null_device(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inheritable, OPEN_EXISTING, 0, nullptr));
  // Every child's output, in the idle script's folder (removed with it).
  const std::wstring output_path =
      FolderOf(idle_script.path()) + L"\\children_output.txt";
  const UniqueFileHandle output(CreateFileW(
      output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!null_device || !output) {
    std::printf("cannot open NUL or the output file (error %lu)\n",
                GetLastError());
    return 1;
  }
  // Replies of a script would go to this file; the idle script has none.
  SetEnvironmentVariableW(kRepliesVariable, nullptr);

  std::printf(
      "Start-up on Wine, %d runs per program, alternating, after one "
      "warm-up run each\n",
      runs);
  std::printf("bundle: %s\n",
              quillet::win::Utf16ToUtf8Lossy(bundle_folder).c_str());

  PollStats warm_up_polls;
  for (const Program& program : programs) {
    std::string failure;
    if (!RunOnce(program, null_device.get(), output.get(), &warm_up_polls,
                 &failure)) {
      std::printf("warm-up of %s: %s\n", program.label, failure.c_str());
      return 1;
    }
    Sleep(kPauseBetweenRunsMs);
  }

  const std::optional<MachineTimes> times_before = ReadMachineTimes();
  std::vector<std::vector<Sample>> samples(programs.size());
  PollStats poll_stats;
  int failures = 0;
  for (int round = 0; round < runs; ++round) {
    for (size_t i = 0; i < programs.size(); ++i) {
      const size_t index = (round + i) % programs.size();
      std::string failure;
      std::optional<Sample> sample =
          RunOnce(programs[index], null_device.get(), output.get(), &poll_stats,
                  &failure);
      if (sample) {
        samples[index].push_back(*sample);
      } else {
        ++failures;
        std::printf("run %d of %s: %s\n", round + 1, programs[index].label,
                    failure.c_str());
      }
      Sleep(kPauseBetweenRunsMs);
    }
  }
  const std::optional<MachineTimes> times_after = ReadMachineTimes();
  for (size_t i = 0; i < programs.size(); ++i) {
    if (samples[i].empty()) {
      std::printf("no clean run of %s\n", programs[i].label);
      return 1;
    }
  }

  std::vector<Figures> figures;
  for (const auto& program_samples : samples) {
    figures.push_back(Summarise(program_samples));
  }
  std::printf(
      "\nmedians (min..max)         first frame                   clean exit "
      "(from start)      close->exit  CreateProc  peak WS     peak pagefile\n");
  for (size_t i = 0; i < programs.size(); ++i) {
    PrintFigures(programs[i].label, figures[i]);
  }
  const Figures& minimal = figures[kMinimal];
  const Figures& demo = figures[kQuilletDemo];
  const Figures& idle = figures[kQuilletIdle];
  const Figures& libraries = figures[kWithLibraries];
  const Figures& floor = figures[kFloor];
  std::printf("\nratios to the minimal window program (medians)\n");
  PrintRatios(programs[kQuilletDemo].label, demo, minimal);
  PrintRatios(programs[kQuilletIdle].label, idle, minimal);
  PrintRatios(programs[kWithLibraries].label, libraries, minimal);
  PrintRatios(programs[kFloor].label, floor, minimal);

  std::printf(
      "\nwhere Quillet's extra time goes (differences of medians: first "
      "frame, clean exit, peak working set)\n");
  PrintDifference("loading the bundle libraries", libraries, minimal);
  PrintDifference("the fixed work of the start", floor, libraries);
  PrintDifference("rest of the host's start", idle, libraries);
  PrintDifference("the application's demo", demo, idle);

  std::printf(
      "\npolling: mean interval %.2f ms over %lld polls (a first-frame time "
      "is late by 0 to one interval)\n",
      poll_stats.polling_ms / static_cast<double>(poll_stats.polls),
      poll_stats.polls);
  if (times_before && times_after && times_after->total > times_before->total) {
    const double idle =
        static_cast<double>(times_after->idle - times_before->idle) /
        static_cast<double>(times_after->total - times_before->total);
    std::printf(
        "processors: %d this benchmark may run on, %.0f%% busy during the "
        "measured runs (this benchmark and its children included); figures "
        "are noisy when busy\n",
        times_after->processors, 100.0 * (1.0 - idle));
  }
  if (failures > 0) std::printf("failed runs: %d\n", failures);

  // The floor does what Quillet must do before its first frame and at its
  // end, with the same nine libraries; the rest (the engine, the plugins'
  // work, the demo) is what the verdict judges.
  const struct {
    const char* name;
    const char* what;
    double demo_ms;
    double floor_ms;
  } verdicts[] = {
      {"startup, first frame", "first frame", demo.visible_ms,
       floor.visible_ms},
      {"startup, clean exit", "clean exit", demo.exit_ms, floor.exit_ms},
  };
  for (const auto& v : verdicts) {
    using quillet::bench::Format;
    quillet::bench::Verdict(
        v.name,
        Format("Quillet.exe (demo) at most %.2fx the floor: %s", kLimit,
               v.what),
        v.demo_ms, Format("demo %.1f ms", v.demo_ms), v.floor_ms,
        Format("floor %.1f ms", v.floor_ms), kLimit);
  }
  return 0;
}
