// SPDX-License-Identifier: MIT
// Checks that no circle of files runs through the program's sources. A file here is a module: a
// header and its source file together (machine/pacing.hpp and machine/pacing.cpp). One module
// depends on another when it includes the other's header, or when its object file uses a symbol
// (a function or a program-wide variable) that the other's object defines: so calls count as well
// as includes, whichever header declares what is called.
// usage: file_cycles SOURCE_ROOT OBJECT_FILE...
#include <cxxabi.h>

#include <algorithm>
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
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: file_cycles SOURCE_ROOT OBJECT_FILE...\n");
    return 2;
  }
  ReadIncludes(argv[1]);
  // CTest hands a generator's list of objects over as one argument, separated by ';'.
  std::vector<std::string> objects;
  for (int i = 2; i < argc; ++i) {
    std::string list = argv[i];
    for (std::size_t pos = 0; pos <= list.size();) {
      const std::size_t end = std::min(list.find(';', pos), list.size());
      if (end > pos) objects.push_back(list.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  if (!ReadSymbols(objects)) return 2;
  const int circles = ReportCircles();
  if (circles == 0) std::printf("no circle of files among %zu modules\n", graph.size());
  return circles == 0 ? 0 : 1;
}
