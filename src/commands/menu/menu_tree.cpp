/*
 * Records which menu nodes are alive under which id, and links nodes into menus. Each link is kept
 * on both sides: a parent owns its children, and a child holds a weak reference back for each
 * place it has, so attach and detach change both lists together. attach tests kind, cycle and
 * depth before changing anything, and that is what lets the recursive walks end. places_showing
 * climbs the weak links to learn which slots display a node.
 */
#include "commands/menu/menu_tree.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quenora::commands {

std::string menu_too_deep() {
  return "menu error: Adding this item would nest menus more than " +
         std::to_string(kMaxMenuDepth) + " levels deep";
}

// ---------------------------------------------------------------------------
// Ids of living menus and items
// ---------------------------------------------------------------------------

void MenuIds::enroll(MenuNode& node, std::optional<std::string> chosen) {
  std::lock_guard lock(mutex_);
  // A chosen id is taken even if a living node already has it; both then share one key and living
  // returns both.
  if (chosen) {
    node.id = std::move(*chosen);
  } else {
    // The counter moves on with each try, so a taken name is skipped: if a page chose
    // "__kavra_menu_1__", the first generated id is "__kavra_menu_2__".
    do {
      node.id = "__kavra_menu_" + std::to_string(++generated_) + "__";
    } while (entries_.contains(node.id));
  }
  entries_[node.id].push_back({&node, node.weak_from_this()});
}

void MenuIds::withdraw(const MenuNode& node) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(node.id);
  if (it == entries_.end()) return;
  // Matched by address, because the destructor calls this and the node's weak reference can no
  // longer be locked then.
  std::erase_if(it->second, [&](const Entry& e) { return e.node == &node; });
  // An emptied key must go, since enroll treats a key that is present as an id in use.
  if (it->second.empty()) entries_.erase(it);
}

std::vector<std::shared_ptr<MenuNode>> MenuIds::living(std::string_view id) const {
  // Declared before the lock so that it is destroyed after it: a node that died with this list
  // would take the same mutex in withdraw.
  std::vector<std::shared_ptr<MenuNode>> out;
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return out;
  for (const Entry& e : it->second) {
    // A node whose last owner is gone but which has not yet withdrawn itself fails to lock and is
    // left out.
    if (auto node = e.weak.lock()) out.push_back(std::move(node));
  }
  return out;
}

namespace {

// ---------------------------------------------------------------------------
// Walks of the menu tree; all under the tree lock. A menu may sit in several
// parents, so the walks remember what they have seen. Their depth is bounded
// by kMaxMenuDepth.
// ---------------------------------------------------------------------------

using Seen = std::unordered_set<const MenuNode*>;
using Levels = std::unordered_map<const MenuNode*, int>;

// Whether `target` is `from` or lies anywhere under it.
bool reaches(const MenuNode& from, const MenuNode& target, Seen& seen) {
  if (&from == &target) return true;
  // A node met before was already searched without a hit, so a submenu shared by several parents
  // is walked once.
  if (!seen.insert(&from).second) return false;
  return std::any_of(from.children.begin(), from.children.end(),
                     [&](const auto& child) { return reaches(*child, target, seen); });
}

// Menus and submenus on the longest chain down from `node`, `node` included.
int levels_below(const MenuNode& node, Levels& memo) {
  if (!is_container(node.kind)) return 0;
  if (auto it = memo.find(&node); it != memo.end()) return it->second;
  int deepest = 0;
  for (const auto& child : node.children) deepest = std::max(deepest, levels_below(*child, memo));
  return memo[&node] = deepest + 1;
}

// Menus and submenus on the longest chain from a root down to `node`, `node`
// excluded.
int levels_above(const MenuNode& node, Levels& memo) {
  if (auto it = memo.find(&node); it != memo.end()) return it->second;
  int deepest = 0;
  for (const auto& weak : node.parents) {
    if (auto parent = weak.lock()) deepest = std::max(deepest, 1 + levels_above(*parent, memo));
  }
  return memo[&node] = deepest;
}

// The topmost menus above `node` (or `node` itself when it has no parent).
void collect_roots(const MenuNode& node, Seen& roots, Seen& seen) {
  if (!seen.insert(&node).second) return;
  bool has_parent = false;
  for (const auto& weak : node.parents) {
    if (auto parent = weak.lock()) {
      has_parent = true;
      collect_roots(*parent, roots, seen);
    }
  }
  // Expired links do not count, so a node whose parents are all gone is its own root.
  if (!has_parent) roots.insert(&node);
}

}  // namespace

std::vector<MenuPlace> MenuTree::places_showing(const MenuNode& node) const {
  Seen roots;
  Seen seen;
  collect_roots(node, roots, seen);
  std::vector<MenuPlace> places;
  if (app_menu && roots.contains(app_menu.get())) places.push_back({});
  for (const auto& [window, menu] : window_menus) {
    if (roots.contains(menu.get())) places.push_back({window});
  }
  return places;
}

Expected<void, std::string> attach(MenuNode& parent, const std::shared_ptr<MenuNode>& child,
                                   std::size_t position) {
  // A top-level menu is never an item of another.
  if (child->kind == MenuKind::Menu) return Unexpected(std::string(kUnexpectedMenuKind));
  if (is_container(child->kind)) {
    Seen seen;
    if (reaches(*child, parent, seen)) return Unexpected(std::string(kSubmenuCycle));
    Levels above;
    Levels below;
    // The 1 is the parent itself. With 62 levels above the parent, an empty submenu gives 62 + 1 +
    // 1 = 64 and fits; with 63 above it gives 65 and is refused.
    if (levels_above(parent, above) + 1 + levels_below(*child, below) > kMaxMenuDepth) {
      return Unexpected(menu_too_deep());
    }
  }
  auto& kids = parent.children;
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(std::min(position, kids.size())), child);
  std::erase_if(child->parents, [](const auto& weak) { return weak.expired(); });
  child->parents.push_back(parent.weak_from_this());
  return {};
}

std::shared_ptr<MenuNode> detach(MenuNode& parent, std::size_t index) {
  auto& kids = parent.children;
  auto child = std::move(kids[index]);
  kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(index));
  // Drops a single link, so a child that sits twice in this parent keeps the link for its other
  // place.
  auto link = std::find_if(child->parents.begin(), child->parents.end(),
                           [&](const auto& weak) { return weak.lock().get() == &parent; });
  if (link != child->parents.end()) child->parents.erase(link);
  return child;
}

MenuSnapshot snapshot_of(const MenuNode& node) {
  MenuSnapshot out{node.kind,    node.id,         node.text,
                   node.enabled, node.checked,    node.accelerator,
                   node.icon,    node.predefined, {}};
  out.items.reserve(node.children.size());
  for (const auto& child : node.children) out.items.push_back(snapshot_of(*child));
  return out;
}

}  // namespace quenora::commands
