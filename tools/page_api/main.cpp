// Prints the page API reference (Markdown) or the page's TypeScript
// declarations, generated from the command tables and the permission
// catalogue:
//
//   quenora_page_api markdown       docs/page-api.md on standard output
//   quenora_page_api declarations   docs/quenora.d.ts on standard output
//   quenora_page_api --write DIR    both, into DIR/page-api.md and DIR/quenora.d.ts
//   quenora_page_api examples       every row's example as JSON (for the suites
//                                   that run them)
//   quenora_page_api --write-package DIR
//                                   the generated files of the page package
//                                   (packages/quenora-api/) into DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/page_api.hpp"
#include "app/page_package.hpp"

namespace {

bool write_file(const std::string& path, const std::string& text) {
  // Binary: the same bytes on every platform.
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "quenora_page_api: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

int usage() {
  std::fprintf(stderr,
               "usage: quenora_page_api markdown | declarations | examples | --write DIR | "
               "--write-package DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string_view(argv[1]) == "markdown") {
      const std::string text = quenora::app::page_api_markdown();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "declarations") {
      const std::string text = quenora::app::page_api_declarations();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "examples") {
      const std::string text = quenora::app::page_api_examples();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--write") {
      const std::string dir = argv[2];
      const bool ok = write_file(dir + "/page-api.md", quenora::app::page_api_markdown()) &&
                      write_file(dir + "/quenora.d.ts", quenora::app::page_api_declarations());
      return ok ? 0 : 1;
    }
    if (argc == 3 && std::string_view(argv[1]) == "--write-package") {
      const std::filesystem::path dir = argv[2];
      for (const auto& [name, text] : quenora::app::page_package_files()) {
        const auto path = dir / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (!write_file(path.string(), text)) return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quenora_page_api: %s\n", e.what());
    return 1;
  }
  return usage();
}
