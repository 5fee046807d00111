/*
 * Tries the places where the chart module may lie, in order, and draws with the first that loads
 * and has the entry point; a place that fails leaves only its reason behind.
 */
#include "practice/progress/chart_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace practice::progress {

namespace {
constexpr const char* kModuleName = "ditdah-chart.so";

// Beside the program (the build tree), where the installation put it, and, for an
// installation moved elsewhere, the same place relative to the program.
std::vector<std::filesystem::path> modulePlaces() {
  std::vector<std::filesystem::path> places;
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without the link the program's own folder is unknown, and only the fixed installation folder
  // is tried.
  if (!ec) places.push_back(program.parent_path() / kModuleName);
  places.push_back(std::filesystem::path(DITDAH_CHART_MODULE_DIR) / kModuleName);
  if (!ec) places.push_back(program.parent_path() / ".." / DITDAH_CHART_MODULE_RELATIVE_DIR / kModuleName);
  return places;
}
}  // namespace

std::string drawChartThroughModule(const ProgressSummary& summary, const std::string& file) {
  std::string failure = "cannot find " + std::string(kModuleName);
  for (const auto& place : modulePlaces()) {
    if (!std::filesystem::exists(place)) continue;
    // RTLD_NOW makes an unresolved symbol fail here, where the next place can still be tried, not
    // in the middle of drawing.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      failure = dlerror();
      continue;
    }
    auto entry = reinterpret_cast<ChartEntry>(dlsym(module, kChartEntry));
    if (entry == nullptr) {
      failure = dlerror();
      dlclose(module);
      continue;
    }
    std::string error;
    entry(summary, file, error);
    dlclose(module);
    // A drawing error also ends the search.
    return error;
  }
  return failure;
}

}  // namespace practice::progress
