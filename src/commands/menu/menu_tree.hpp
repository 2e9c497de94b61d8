// The menu tree behind the model: the nodes (one per menu or item), the ids
// of the living ones, the application and window slots, and the rules that
// keep the tree sound when an item is added (no cycle, no deeper than
// kMaxMenuDepth). The model's operations (menu_model.cpp) work on it.
//
// Locks: `MenuTree::mutex` (the tree lock) guards every node's state and the
// slots; the functions below that touch nodes expect it held. `MenuIds` has
// a leaf lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.hpp"
#include "commands/menu/menu_model.hpp"
#include "commands/menu/menu_payload.hpp"
#include "support/expected.hpp"

namespace quenora::commands {

class MenuNode;

// Every living menu and item by menu id, oldest first. An activation finds
// its handler here, and generated ids are checked against it. The lock is a
// leaf: nothing else is locked while it is held, and no menu is dropped under
// it (the entries hold weak references), so a dying menu may take it.
class MenuIds {
 public:
  // Gives `node` its id (`chosen`, or a generated one no living menu has) and
  // records it. `node` is already owned by a shared pointer.
  void enroll(MenuNode& node, std::optional<std::string> chosen);
  void withdraw(const MenuNode& node);
  // The living menus and items with `id`, oldest first.
  std::vector<std::shared_ptr<MenuNode>> living(std::string_view id) const;

 private:
  struct Entry {
    const MenuNode* node;
    std::weak_ptr<MenuNode> weak;
  };
  mutable std::mutex mutex_;
  std::uint64_t generated_ = 0;
  std::map<std::string, std::vector<Entry>, std::less<>> entries_;
};

class MenuNode : public std::enable_shared_from_this<MenuNode> {
 public:
  MenuNode(MenuKind kind, std::shared_ptr<MenuIds> ids, std::optional<bridge::Channel> handler)
      : kind(kind), handler(std::move(handler)), ids_(std::move(ids)) {}
  // Children and the handler go with the members, after the id is withdrawn;
  // the handler's end reaches the page if this was its last holder.
  ~MenuNode() { ids_->withdraw(*this); }
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  const MenuKind kind;
  std::string id;  // set once by MenuIds::enroll, before other threads can see the node
  const std::optional<bridge::Channel> handler;

  // Guarded by the tree lock.
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  std::optional<MenuIcon> icon;
  std::optional<PredefinedItem> predefined;
  std::vector<std::shared_ptr<MenuNode>> children;
  // One entry per place this node has in a parent; entries of parents that
  // are gone expire and are pruned when the node is added somewhere.
  std::vector<std::weak_ptr<MenuNode>> parents;

 private:
  std::shared_ptr<MenuIds> ids_;
};

inline bool is_container(MenuKind kind) {
  return kind == MenuKind::Menu || kind == MenuKind::Submenu;
}

struct MenuTree {
  std::shared_ptr<MenuIds> ids = std::make_shared<MenuIds>();
  // The tree lock: every node's state, and the slots.
  mutable std::mutex mutex;
  std::shared_ptr<MenuNode> app_menu;
  std::map<std::string, std::shared_ptr<MenuNode>, std::less<>> window_menus;

  // The places (application menu, window menus) whose menu holds `node`,
  // at any depth, or is `node`.
  std::vector<MenuPlace> places_showing(const MenuNode& node) const;
};

// Puts `child` among `parent`'s children at `position` (past the end:
// last). Refuses a top-level menu as a child ("Unexpected menu kind"), a
// submenu that holds `parent` (kSubmenuCycle) and one that would nest menus
// deeper than kMaxMenuDepth.
Expected<void, std::string> attach(MenuNode& parent, const std::shared_ptr<MenuNode>& child,
                                   std::size_t position);
// Takes the child at `index` (which must exist) out of `parent`.
std::shared_ptr<MenuNode> detach(MenuNode& parent, std::size_t index);
// `node` and everything under it, as it is now.
MenuSnapshot snapshot_of(const MenuNode& node);

}  // namespace quenora::commands
