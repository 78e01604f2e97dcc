// SPDX-License-Identifier: MIT
// The rules of the program's folders, checked on its sources and object files:
//   circles: no circle of files runs through them. A file here is a module: a header and its
//            source file together (machine/pacing.hpp and machine/pacing.cpp). One module depends
//            on another when it includes the other's header, or when its object file uses a
//            symbol (a function or a program-wide variable) that the other's object defines: so
//            calls count as well as includes, whichever header declares what is called.
//   floors:  the folders are floors, ranked from the ground up by the numbered list of the
//            README's Development section; a module uses only modules of its own folder and of
//            the floors below it, never one above (and so no two folders use each other).
//   state:   the only mutable program-wide variables (writable data with external linkage) are
//            the scenes' shared state (`Shared`, kernels/shared_state) and the machine's own.
// usage: layout_check circles|floors|state SOURCE_ROOT OBJECT_FILE...
#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// The program's folders; tests, benchmarks and fuzz targets sit on top and are not checked.
const char* const kFolders[] = {"driver",   "machine", "outputs", "control",
                                "services", "kernels", "scenes",  "tools"};

// For each module, the modules it depends on and why (the first reason found).
std::map<std::string, std::map<std::string, std::string>> graph;

void AddEdge(const std::string& from, const std::string& to, const std::string& why) {
  if (from == to) return;
  graph[from].emplace(to, why);
}

std::string ModuleOf(const std::string& path) {
  const auto dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

// The quoted name of an #include line ("machine/pacing.hpp"), or empty.
std::string IncludedName(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  const std::size_t open = line.find('"', at + 7);
  const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

void ReadIncludes(const fs::path& root) {
  for (const char* folder : kFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".hpp") continue;
      const std::string file = fs::relative(entry.path(), root).string();
      const std::string module = ModuleOf(file);
      graph[module];
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        const std::string included = IncludedName(line);
        if (!included.empty()) AddEdge(module, ModuleOf(included), "includes " + included);
      }
    }
  }
}

std::string Demangled(const std::string& symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : symbol;
}

// The module an object file was compiled from: .../CMakeFiles/TARGET.dir/machine/pacing.cpp.o.
std::string ModuleOfObject(const std::string& object) {
  const auto dir = object.find(".dir/");
  std::string source = dir == std::string::npos ? object : object.substr(dir + 5);
  if (source.size() > 2 && source.compare(source.size() - 2, 2, ".o") == 0)
    source.resize(source.size() - 2);
  while (source.rfind("./", 0) == 0) source.erase(0, 2);
  return ModuleOf(source);
}

bool ReadSymbols(const std::vector<std::string>& objects) {
  std::map<std::string, std::string> definedBy;         // symbol -> module
  std::map<std::string, std::set<std::string>> usedBy;  // module -> symbols
  for (const std::string& object : objects) {
    const std::string module = ModuleOfObject(object);
    graph[module];
    const std::string command = "nm -g --format=posix '" + object + "'";
    FILE* nm = popen(command.c_str(), "r");
    if (!nm) return false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, nm)) {
      std::string line(buffer);
      const auto space = line.find(' ');
      if (space == std::string::npos || space + 1 >= line.size()) continue;
      const std::string symbol = line.substr(0, space);
      const char type = line[space + 1];
      if (type == 'U')
        usedBy[module].insert(symbol);
      else if (std::string("TDBRGS").find(type) != std::string::npos)
        definedBy.emplace(symbol, module);
    }
    if (pclose(nm) != 0) {
      std::fprintf(stderr, "file_cycles: nm failed on %s\n", object.c_str());
      return false;
    }
  }
  for (const auto& [module, symbols] : usedBy)
    for (const std::string& symbol : symbols) {
      const auto d = definedBy.find(symbol);
      if (d != definedBy.end()) AddEdge(module, d->second, "uses " + Demangled(symbol));
    }
  return true;
}

// Prints one circle through each strongly connected group of modules; returns how many.
int ReportCircles() {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  int next = 0, circles = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const auto& [w, why] : graph[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::set<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      group.insert(w);
    } while (w != v);
    if (group.size() < 2) return;
    ++circles;
    // A path from v back to v inside the group, found breadth-first, shown step by step.
    std::map<std::string, std::string> came;
    std::vector<std::string> queue{v};
    for (std::size_t i = 0; i < queue.size() && !came.count(v); ++i)
      for (const auto& [to, why] : graph[queue[i]])
        if (group.count(to) && !came.count(to)) {
          came[to] = queue[i];
          queue.push_back(to);
        }
    std::vector<std::string> path{v};
    for (std::string at = came[v]; at != v; at = came[at]) path.insert(path.begin(), at);
    path.insert(path.begin(), v);
    std::fprintf(stderr, "a circle of files:\n");
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
      std::fprintf(stderr, "  %s -> %s (%s)\n", path[i].c_str(), path[i + 1].c_str(),
                   graph[path[i]][path[i + 1]].c_str());
  };
  for (const auto& entry : graph)
    if (!index.count(entry.first)) visit(entry.first);
  return circles;
}

// The folder of a module ("machine/pacing" is in "machine").
std::string FolderOf(const std::string& module) {
  const auto slash = module.find('/');
  return slash == std::string::npos ? std::string() : module.substr(0, slash);
}

// The floors, from the ground up, as the README's Development section numbers them: lines
// "N. `folder/`..." in order. Empty when the README has none.
std::vector<std::string> ReadFloors(const fs::path& root) {
  std::ifstream in(root / "README.md");
  std::vector<std::string> floors;
  bool inDevelopment = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inDevelopment = line == "## Development";
    if (!inDevelopment) continue;
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[at]))) continue;
    const std::size_t dot = line.find(". `", at);
    const std::size_t end = dot == std::string::npos ? dot : line.find("/`", dot + 3);
    if (end == std::string::npos) continue;
    floors.push_back(line.substr(dot + 3, end - dot - 3));
  }
  return floors;
}

// Every use of a module on a higher floor, and every folder left off the list; returns how many.
int ReportFloorsRunningUp(const std::vector<std::string>& floors) {
  std::map<std::string, int> rank;
  for (std::size_t i = 0; i < floors.size(); ++i) rank[floors[i]] = static_cast<int>(i);
  int faults = 0;
  for (const char* folder : kFolders)
    if (!rank.count(folder)) {
      std::fprintf(stderr, "the README's floors leave out %s/\n", folder);
      ++faults;
    }
  for (const auto& [from, edges] : graph) {
    const auto r = rank.find(FolderOf(from));
    if (r == rank.end()) continue;
    for (const auto& [to, why] : edges) {
      const auto t = rank.find(FolderOf(to));
      if (t == rank.end() || t->second <= r->second) continue;
      std::fprintf(stderr, "%s/ is below %s/, yet %s %s\n", FolderOf(from).c_str(),
                   FolderOf(to).c_str(), from.c_str(), why.c_str());
      ++faults;
    }
  }
  return faults;
}

// Writable data with external linkage that an object defines, outside the two homes the program's
// state has: the scenes' shared state and the machine's own. Returns how many.
bool ReportStrayState(const std::vector<std::string>& objects, int& strays) {
  strays = 0;
  for (const std::string& object : objects) {
    const std::string module = ModuleOfObject(object);
    if (FolderOf(module) == "machine") continue;
    const std::string command = "nm --format=sysv --defined-only '" + object + "'";
    FILE* nm = popen(command.c_str(), "r");
    if (!nm) return false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, nm)) {
      // name | value | class | type | size | line | section
      std::vector<std::string> fields;
      std::string field;
      for (const char* p = buffer; *p && *p != '\n'; ++p) {
        if (*p == '|') {
          fields.push_back(field);
          field.clear();
        } else if (*p != ' ') {
          field += *p;
        }
      }
      fields.push_back(field);
      if (fields.size() < 7) continue;
      const std::string& name = fields[0];
      const std::string& section = fields[6];
      const bool global =
          fields[2].size() == 1 && std::string("BDGSVuC").find(fields[2][0]) != std::string::npos;
      const bool writable = (section.rfind(".bss", 0) == 0 || section.rfind(".data", 0) == 0 ||
                             section.rfind(".tbss", 0) == 0 || section.rfind(".tdata", 0) == 0) &&
                            section.find("rel.ro") == std::string::npos;
      // What the compiler and the sanitizers make for themselves: guards, type data, references
      // to the personality routine, the address sanitizer's records of each global.
      const bool made = name.rfind("_ZGV", 0) == 0 || name.rfind("_ZT", 0) == 0 ||
                        name.rfind("DW.ref.", 0) == 0 || name.rfind("__odr_asan", 0) == 0 ||
                        name.rfind("__asan", 0) == 0 || name.rfind("___asan", 0) == 0;
      if (!global || !writable || made) continue;
      if (module == "kernels/shared_state" && name == "Shared") continue;
      std::fprintf(stderr,
                   "%s holds the program-wide variable %s: it belongs in the shared state "
                   "(kernels/shared_state.hpp) or in its file alone\n",
                   module.c_str(), Demangled(name).c_str());
      ++strays;
    }
    if (pclose(nm) != 0) {
      std::fprintf(stderr, "layout_check: nm failed on %s\n", object.c_str());
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 3 ? argv[1] : "";
  if (mode != "circles" && mode != "floors" && mode != "state") {
    std::fprintf(stderr, "usage: layout_check circles|floors|state SOURCE_ROOT OBJECT_FILE...\n");
    return 2;
  }
  const fs::path root = argv[2];
  ReadIncludes(root);
  // CTest hands a generator's list of objects over as one argument, separated by ';'.
  std::vector<std::string> objects;
  for (int i = 3; i < argc; ++i) {
    std::string list = argv[i];
    for (std::size_t pos = 0; pos <= list.size();) {
      const std::size_t end = std::min(list.find(';', pos), list.size());
      if (end > pos) objects.push_back(list.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  if (mode == "state") {
    int strays = 0;
    if (!ReportStrayState(objects, strays)) return 2;
    if (strays == 0) std::printf("no program-wide variable outside its homes\n");
    return strays == 0 ? 0 : 1;
  }
  if (!ReadSymbols(objects)) return 2;
  if (mode == "floors") {
    const std::vector<std::string> floors = ReadFloors(root);
    if (floors.empty()) {
      std::fprintf(stderr, "the README's Development section numbers no floors\n");
      return 1;
    }
    const int faults = ReportFloorsRunningUp(floors);
    if (faults == 0) std::printf("every use looks down the %zu floors\n", floors.size());
    return faults == 0 ? 0 : 1;
  }
  const int circles = ReportCircles();
  if (circles == 0) std::printf("no circle of files among %zu modules\n", graph.size());
  return circles == 0 ? 0 : 1;
}
