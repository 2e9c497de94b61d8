#include "app/app_config.hpp"

#ifndef QUENORA_FRONTEND_URL
#define QUENORA_FRONTEND_URL "https://escritorio.brevalon.py/"
#endif

namespace quenora::app {

Json pattern_json(Pattern pattern) {
  return Json{{"pattern", pattern == Pattern::brownfield ? "brownfield" : "isolation"}};
}

const Url* AppConfig::frontend_url() const {
  // A local-assets location gives null as well, since `url` has meaning only for Kind::url. The
  // pointer refers into this object and must not outlive it or a change of `frontend`.
  if (!frontend || frontend->kind != FrontendLocation::Kind::url) return nullptr;
  return &frontend->url;
}

Expected<AppConfig, std::string> build_app_config() {
  return build_app_config(QUENORA_FRONTEND_URL);
}

Expected<AppConfig, std::string> build_app_config(std::string_view frontend_url) {
  auto origin = Url::parse(frontend_url);
  if (!origin) {
    return Unexpected("invalid frontend URL `" + std::string(frontend_url) +
                      "`: " + origin.error());
  }

  AppConfig config;
  config.product_name = "Quenora";
  config.version = "1.0.0";
  config.identifier = std::string(kApplicationIdentifier);
  config.frontend = FrontendLocation{FrontendLocation::Kind::url, std::move(*origin), {}};
  config.windows = {shell::main_window_config()};
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.ico"};
  return config;
}

}  // namespace quenora::app
