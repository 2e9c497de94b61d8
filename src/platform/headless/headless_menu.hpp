#pragma once

#include <string>

#include "host/host.hpp"

namespace quenora::host::headless {

class HeadlessHost;

// A native menu in memory: the last snapshot drawn, and a way for a test to
// choose an item as a user would.
class HeadlessMenu final : public NativeMenu {
 public:
  HeadlessMenu(HeadlessHost& host, MenuSpec spec, MenuEvents& events);
  ~HeadlessMenu() override;
  void update(const MenuSpec& menu) override { spec_ = menu; }

  const MenuSpec& spec() const { return spec_; }
  // Reports `item_id` as chosen; false when the drawn menu has no such
  // enabled item.
  bool activate(const std::string& item_id);
  // Reports the enabled item bound to `accelerator`, as a key press on the
  // window would; false when none is.
  bool press(const MenuAccelerator& accelerator);

 private:
  HeadlessHost& host_;
  MenuSpec spec_;
  MenuEvents& events_;
};

}  // namespace quenora::host::headless
