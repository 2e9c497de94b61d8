/*
 * Turns the page's menu calls into changes on a tree of shared nodes and reports which shown menu
 * bars those changes touch. A call first resolves its resource id and kind to a node through the
 * caller's table, then does the work that can fail, such as building items, checking accelerators
 * and converting icons. The change itself is made under the tree mutex, and the shown places are
 * reported only after that mutex is released. Drawing code gets its data as snapshots taken under
 * the same mutex. Activations come in by menu id, flip check items and then reach one handler
 * channel.
 */
#include "commands/menu/menu_model.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <span>
#include <type_traits>
#include <utility>

#include "commands/image_value.hpp"
#include "commands/menu/menu_tree.hpp"
#include "support/error_text.hpp"

namespace quenora::commands {

namespace {

// ---------------------------------------------------------------------------
// Menus in resource tables: one resource type per kind, so that a resource id
// given with the wrong kind is not found.
// ---------------------------------------------------------------------------

template <MenuKind K>
class MenuResource final : public Resource {
 public:
  explicit MenuResource(std::shared_ptr<MenuNode> node) : node_(std::move(node)) {}
  std::string_view type_name() const override { return menu_kind_name(K); }
  // Closing lets go of the page's handle only: the item stays in its menus,
  // a shown menu stays shown, and the handler stays with the item.
  void close() override {}
  const std::shared_ptr<MenuNode>& node() const { return node_; }

 private:
  // Shared with the menus that hold the node, so an item the page created stays alive through this
  // handle even while it is in no menu.
  std::shared_ptr<MenuNode> node_;
};

// Turns a kind known at run time into a compile-time constant, so that the callback can name
// `MenuResource<K>`. The callback is instantiated for each kind and must return the same type for
// all of them, which is why the callers spell out their lambda's return type. Icon leaves the
// switch to reach the final return, so the function ends in a return whatever value it is given.
template <class F>
decltype(auto) with_kind(MenuKind kind, F&& f) {
  switch (kind) {
    case MenuKind::Menu:
      return f(std::integral_constant<MenuKind, MenuKind::Menu>{});
    case MenuKind::MenuItem:
      return f(std::integral_constant<MenuKind, MenuKind::MenuItem>{});
    case MenuKind::Predefined:
      return f(std::integral_constant<MenuKind, MenuKind::Predefined>{});
    case MenuKind::Submenu:
      return f(std::integral_constant<MenuKind, MenuKind::Submenu>{});
    case MenuKind::Check:
      return f(std::integral_constant<MenuKind, MenuKind::Check>{});
    case MenuKind::Icon:
      break;
  }
  return f(std::integral_constant<MenuKind, MenuKind::Icon>{});
}

// Wraps the node in a new resource on each call, even when the table already holds one for the
// same node. Several ids may therefore stand for one node, and a change made through one of them
// is seen through the others.
ResourceId add_to(NativeResourceTable& table, std::shared_ptr<MenuNode> node) {
  const MenuKind kind = node->kind;
  return with_kind(kind, [&](auto k) -> ResourceId {
    return table.add(std::make_shared<MenuResource<decltype(k)::value>>(std::move(node)));
  });
}

// The returned pointer shares ownership, so the node outlives an operation even if the page closes
// the id meanwhile.
Expected<std::shared_ptr<MenuNode>, std::string> find_in(const NativeResourceTable& table,
                                                         ResourceId rid, MenuKind kind) {
  return with_kind(kind, [&](auto k) -> Expected<std::shared_ptr<MenuNode>, std::string> {
    auto resource = table.get<MenuResource<decltype(k)::value>>(rid);
    if (!resource) return Unexpected(std::move(resource).error());
    return (*resource)->node();
  });
}

ItemDescriptor describe(NativeResourceTable& table, std::shared_ptr<MenuNode> node) {
  // The id and kind are copied here because the move into the table on the next line leaves `node`
  // empty. The rid is a placeholder until then.
  ItemDescriptor out{0, node->id, node->kind};
  out.rid = add_to(table, std::move(node));
  return out;
}

// What each operation accepts.
constexpr std::array kContainerKinds = {MenuKind::Menu, MenuKind::Submenu};
// Every kind but Menu. A predefined item may be relabelled, although it is in neither the enabled
// nor the accelerator list below.
constexpr std::array kTextKinds = {MenuKind::MenuItem, MenuKind::Predefined, MenuKind::Submenu,
                                   MenuKind::Check, MenuKind::Icon};
// This list and the two below serve both the setters' lookup and `build_node`, so an option is
// applied at creation for the same kinds that can change it later.
constexpr std::array kEnabledKinds = {MenuKind::MenuItem, MenuKind::Submenu, MenuKind::Check,
                                      MenuKind::Icon};
constexpr std::array kAcceleratorKinds = {MenuKind::MenuItem, MenuKind::Check, MenuKind::Icon};
constexpr std::array kIconKinds = {MenuKind::Icon, MenuKind::Submenu};

bool among(MenuKind kind, std::span<const MenuKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The kind check comes before the lookup: a kind the operation does not take
// is refused whatever the id.
Expected<std::shared_ptr<MenuNode>, std::string> lookup(const MenuCaller& caller, ResourceId rid,
                                                        MenuKind kind,
                                                        std::span<const MenuKind> accepted) {
  if (!among(kind, accepted)) return Unexpected(std::string(kUnexpectedMenuKind));
  return find_in(caller.table, rid, kind);
}

// ---------------------------------------------------------------------------
// Icons and predefined items resolved against the caller's table
// ---------------------------------------------------------------------------

Expected<MenuIcon, std::string> resolve_icon(IconValue value, const NativeResourceTable& table) {
  // A native icon needs no table and cannot fail; only the image form can, when its conversion
  // does.
  if (const auto* named = std::get_if<NativeIcon>(&value.form)) return MenuIcon{*named};
  auto image = to_image(std::move(std::get<ImageValue>(value.form)), table);
  if (!image) return Unexpected(std::move(image).error());
  // The pixels stay owned by the image, which may also be the page's resource.
  const std::shared_ptr<Image>& owner = *image;
  // The aliasing constructor points at the pixels but counts as an owner of the whole image, so
  // the image lives as long as the icon does and the pixels are not copied.
  return MenuIcon{std::shared_ptr<const RgbaImage>(owner, &owner->pixels())};
}

Expected<PredefinedItem, std::string> resolve_predefined(PredefinedValue value,
                                                         const NativeResourceTable& table) {
  PredefinedItem out{value.role, std::move(value.about)};
  // The icon is looked at only when there is about data to carry it. Without that data it is
  // ignored, and an image that could not be converted is then no error.
  if (out.about && value.about_icon) {
    auto image = to_image(std::move(*value.about_icon), table);
    if (!image) return Unexpected(std::move(image).error());
    out.about->icon = (*image)->pixels();
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptors
// ---------------------------------------------------------------------------

Json ItemDescriptor::to_json() const {
  // A positional array, so the order rid, id, kind is part of what the page reads and cannot be
  // changed on this side alone.
  return Json::array({Json(rid), Json(id), Json(std::string(menu_kind_name(kind)))});
}

Json to_json(const std::vector<ItemDescriptor>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(item.to_json());
  return out;
}

// No item becomes null rather than an empty array, which lets the page tell "nothing there" from a
// descriptor.
Json to_json(const std::optional<ItemDescriptor>& item) {
  return item ? item->to_json() : Json(nullptr);
}

Json MenuDescriptor::to_json() const { return Json::array({Json(rid), Json(id)}); }

Json to_json(const std::optional<MenuDescriptor>& menu) {
  return menu ? menu->to_json() : Json(nullptr);
}

host::AboutDialog application_about(std::string name, std::string version,
                                    std::optional<std::string> copyright,
                                    std::optional<std::string> publisher) {
  host::AboutDialog about;
  about.name = std::move(name);
  about.version = std::move(version);
  about.copyright = std::move(copyright);
  // The publisher becomes the only author; without one the authors keep their initial value.
  if (publisher) about.authors = std::vector<std::string>{std::move(*publisher)};
  return about;
}

// ---------------------------------------------------------------------------
// The model
// ---------------------------------------------------------------------------

MenuModel::MenuModel(MenuEnvironment environment)
    : env_(std::move(environment)), tree_(std::make_unique<MenuTree>()) {}

// A `unique_ptr` can only delete a complete type, and `MenuTree` is complete here through the
// include of its header.
MenuModel::~MenuModel() = default;

// No channel reference means an item without a handler, which is not an error. Otherwise the
// channel is bound to the calling web view.
std::optional<bridge::Channel> MenuModel::open_handler(
    const MenuCaller& caller, const std::optional<bridge::ChannelRef>& handler) {
  if (!handler) return std::nullopt;
  return bridge::Channel::argument(handler->id, caller.webview, env_.webviews, env_.queue);
}

// An absent text passes, since it means "no accelerator", and so does any text when the
// environment supplies no checker. A refusal is wrapped in the general menu error text before it
// goes to the page.
Expected<void, std::string> MenuModel::check_accelerator(
    const std::optional<std::string>& text) const {
  if (!text || !env_.check_accelerator) return {};
  auto checked = env_.check_accelerator(*text);
  if (!checked) return Unexpected(fill_text(kMenuError, {checked.error()}));
  return {};
}

// Checks the options and resolves images first, then makes the node, fills it with children and
// enrols it last, so a failure at any step returns before the node has been enrolled. Options a
// kind does not take are ignored, not refused: an accelerator given for a submenu is not even
// checked.
Expected<std::shared_ptr<MenuNode>, std::string> MenuModel::build_node(
    const MenuCaller& caller, MenuKind kind, MenuItemOptions options,
    std::optional<bridge::Channel> handler) {
  // Must come before the predefined item is resolved below, which dereferences `options.item`
  // without a further test.
  if (kind == MenuKind::Predefined && !options.item) {
    return Unexpected(std::string(kPredefinedItemRequired));
  }
  const bool takes_accelerator = among(kind, kAcceleratorKinds);
  if (takes_accelerator) {
    auto accepted = check_accelerator(options.accelerator);
    if (!accepted) return Unexpected(std::move(accepted).error());
  }
  std::optional<MenuIcon> icon;
  if (among(kind, kIconKinds) && options.icon) {
    auto resolved = resolve_icon(std::move(*options.icon), caller.table);
    if (!resolved) return Unexpected(std::move(resolved).error());
    icon = std::move(*resolved);
  }
  std::optional<PredefinedItem> predefined;
  if (kind == MenuKind::Predefined) {
    auto resolved = resolve_predefined(std::move(*options.item), caller.table);
    if (!resolved) return Unexpected(std::move(resolved).error());
    predefined = std::move(*resolved);
  }

  // Nobody else sees the node until it is enrolled, at the end: its state is
  // set without the tree lock.
  auto node = std::make_shared<MenuNode>(kind, tree_->ids, std::move(handler));
  // The page's text wins, even an empty one. Without it a predefined item takes the default label
  // of its role and the other kinds get an empty string. A Menu has no text, which matches its
  // absence from `kTextKinds`.
  if (kind != MenuKind::Menu) {
    node->text = options.text ? std::move(*options.text)
                 : predefined ? std::string(predefined_default_label(predefined->role))
                              : std::string();
  }
  if (among(kind, kEnabledKinds)) node->enabled = options.enabled.value_or(true);
  if (kind == MenuKind::Check) node->checked = options.checked.value_or(false);
  if (takes_accelerator) node->accelerator = std::move(options.accelerator);
  node->icon = std::move(icon);
  node->predefined = std::move(predefined);
  // Children are built and enrolled before their parent, innermost first, because each nested
  // `build_node` call ends with its own enrolment.
  if (is_container(kind) && options.items) {
    auto filled = fill(caller, *node, std::move(*options.items));
    if (!filled) return Unexpected(std::move(filled).error());
  }
  // `activate` finds nodes through these ids, so enrolment waits until the text, state and
  // children are complete. The callers read the node's id only after this step.
  tree_->ids->enroll(*node, std::move(options.id));
  return node;
}

// A payload either refers to an existing item or describes a new one. A reference yields that very
// node and not a copy, so its text and state stay shared with every other place that holds it. A
// submenu payload recurses: `build_node` calls `fill`, which calls `build` for each nested item.
Expected<std::shared_ptr<MenuNode>, std::string> MenuModel::build(const MenuCaller& caller,
                                                                  MenuItemPayload payload) {
  auto& form = payload.form;
  if (const auto* ref = std::get_if<MenuItemRef>(&form)) {
    // A Menu can only be the top of a tree, so it is refused as an item before its id is looked
    // up.
    if (ref->kind == MenuKind::Menu) return Unexpected(std::string(kUnexpectedMenuKind));
    return find_in(caller.table, ref->rid, ref->kind);
  }
  MenuItemOptions options;
  // Predefined items get no id and no handler from the page.
  if (auto* p = std::get_if<PredefinedPayload>(&form)) {
    options.text = std::move(p->text);
    options.item = std::move(p->item);
    return build_node(caller, MenuKind::Predefined, std::move(options), std::nullopt);
  }
  if (auto* p = std::get_if<CheckPayload>(&form)) {
    options.id = std::move(p->id);
    options.text = std::move(p->text);
    options.enabled = p->enabled;
    options.checked = p->checked;
    options.accelerator = std::move(p->accelerator);
    return build_node(caller, MenuKind::Check, std::move(options),
                      open_handler(caller, p->handler));
  }
  if (auto* p = std::get_if<IconPayload>(&form)) {
    options.id = std::move(p->id);
    options.text = std::move(p->text);
    options.enabled = p->enabled;
    options.icon = std::move(p->icon);
    options.accelerator = std::move(p->accelerator);
    return build_node(caller, MenuKind::Icon, std::move(options), open_handler(caller, p->handler));
  }
  if (auto* p = std::get_if<SubmenuPayload>(&form)) {
    options.id = std::move(p->id);
    options.text = std::move(p->text);
    options.enabled = p->enabled;
    options.items = std::move(p->items);
    options.icon = std::move(p->icon);
    return build_node(caller, MenuKind::Submenu, std::move(options), std::nullopt);
  }
  // What remains must be the plain form. An alternative added to the variant without a branch
  // above would make this `std::get` throw.
  auto& plain = std::get<PlainPayload>(form);
  options.id = std::move(plain.id);
  options.text = std::move(plain.text);
  options.enabled = plain.enabled;
  options.accelerator = std::move(plain.accelerator);
  return build_node(caller, MenuKind::MenuItem, std::move(options),
                    open_handler(caller, plain.handler));
}

// Used only while the parent is being built, so nothing shows it yet and no change is reported.
// The first child that cannot be built or attached ends the loop, and `build_node` then gives up
// the parent as well.
Expected<void, std::string> MenuModel::fill(const MenuCaller& caller, MenuNode& parent,
                                            std::vector<MenuItemPayload> items) {
  for (auto& payload : items) {
    auto child = build(caller, std::move(payload));
    if (!child) return Unexpected(std::move(child).error());
    // Locked for each child after `build` returns, not around the loop: building a nested submenu
    // comes back to `fill` and takes this same mutex, and building may also use the resource
    // table, which is not to be entered with the tree lock held.
    std::lock_guard lock(tree_->mutex);
    auto attached = attach(parent, *child, parent.children.size());
    if (!attached) return Unexpected(std::move(attached).error());
  }
  return {};
}

Expected<MenuDescriptor, std::string> MenuModel::create(const MenuCaller& caller, MenuKind kind,
                                                        MenuItemOptions options,
                                                        bridge::ChannelRef handler) {
  // Opened first: when the item is not made, the page hears the channel end.
  auto node = build_node(caller, kind, std::move(options), open_handler(caller, handler));
  if (!node) return Unexpected(std::move(node).error());
  // Copied before the node is moved. The braced initialisers below run left to right, so `add_to`
  // would already have emptied the pointer by the time the id was read.
  std::string id = (*node)->id;
  return MenuDescriptor{add_to(caller.table, std::move(*node)), std::move(id)};
}

// Describes the standard menu with the same payloads a page would send and hands them to
// `build_node` in one go, so the usual checks and label rules apply. Only the Window and Help
// submenus get fixed ids. The menu ends up in the caller's table alone; it takes no application or
// window slot here.
Expected<MenuDescriptor, std::string> MenuModel::create_default(const MenuCaller& caller,
                                                                host::AboutDialog about) {
  auto item = [](host::PredefinedRole role,
                 std::optional<host::AboutDialog> metadata = std::nullopt) {
    // The empty text makes `build_node` use the default label of the role.
    return MenuItemPayload{
        PredefinedPayload{PredefinedValue{role, std::move(metadata), std::nullopt}, {}}};
  };
  auto submenu = [](std::optional<std::string_view> id, std::string text,
                    std::vector<MenuItemPayload> items) {
    SubmenuPayload payload;
    if (id) payload.id = std::string(*id);
    payload.text = std::move(text);
    payload.items = std::move(items);
    return MenuItemPayload{std::move(payload)};
  };
  using R = host::PredefinedRole;
  MenuItemOptions options;
  options.items = std::vector<MenuItemPayload>{};
  options.items->push_back(submenu(std::nullopt, "File", {item(R::CloseWindow), item(R::Quit)}));
  options.items->push_back(submenu(std::nullopt, "Edit",
                                   {item(R::Undo), item(R::Redo), item(R::Separator), item(R::Cut),
                                    item(R::Copy), item(R::Paste), item(R::SelectAll)}));
  options.items->push_back(submenu(kWindowMenuId, "Window",
                                   {item(R::Minimize), item(R::Maximize), item(R::CloseWindow)}));
  options.items->push_back(submenu(kHelpMenuId, "Help", {item(R::About, std::move(about))}));

  auto menu = build_node(caller, MenuKind::Menu, std::move(options), std::nullopt);
  if (!menu) return Unexpected(std::move(menu).error());
  std::string id = (*menu)->id;
  return MenuDescriptor{add_to(caller.table, std::move(*menu)), std::move(id)};
}

// The common path of `append`, `prepend` and `insert`. It is not all or nothing: if the second of
// three items fails, the first stays in the menu, the third is not tried and the error is
// returned.
Expected<void, std::string> MenuModel::add_items(const MenuCaller& caller, ResourceId rid,
                                                 MenuKind kind, std::vector<MenuItemPayload> items,
                                                 Where where, std::size_t position) {
  auto parent = lookup(caller, rid, kind, kContainerKinds);
  if (!parent) return Unexpected(std::move(parent).error());
  Expected<void, std::string> result;
  std::size_t added = 0;
  for (auto& payload : items) {
    auto child = build(caller, std::move(payload));
    if (!child) {
      result = Unexpected(std::move(child).error());
      break;
    }
    // Held from reading the child count to the attach, so the position cannot go stale between the
    // two. The lock ends with each turn of the loop, which lets `build` run without it.
    std::lock_guard lock(tree_->mutex);
    std::size_t at = 0;
    switch (where) {
      case Where::back:
        at = (*parent)->children.size();
        break;
      case Where::front:
        at = 0;
        break;
      case Where::at:
        // A position past the end appends (and never wraps around).
        at = added > std::numeric_limits<std::size_t>::max() - position
                 ? std::numeric_limits<std::size_t>::max()
                 : position + added;
        break;
    }
    auto attached = attach(**parent, *child, at);
    if (!attached) {
      result = Unexpected(std::move(attached).error());
      break;
    }
    ++added;
  }
  // One report covers the whole batch, and it is sent even after a failure if something was added,
  // because the shown menu has then changed. `changed` takes the tree mutex itself and so has to
  // stay outside the loop's lock.
  if (added != 0) changed(**parent);
  return result;
}

Expected<void, std::string> MenuModel::append(const MenuCaller& caller, ResourceId rid,
                                              MenuKind kind, std::vector<MenuItemPayload> items) {
  return add_items(caller, rid, kind, std::move(items), Where::back, 0);
}

Expected<void, std::string> MenuModel::prepend(const MenuCaller& caller, ResourceId rid,
                                               MenuKind kind, std::vector<MenuItemPayload> items) {
  return add_items(caller, rid, kind, std::move(items), Where::front, 0);
}

// The position is that of the first item and the others follow it: inserting A and B at 1 into X,
// Y uses positions 1 and 2 and gives X, A, B, Y. With the largest `size_t` as position, the second
// item finds 1 > 0 and is held at that maximum, where adding 1 would have wrapped to 0.
Expected<void, std::string> MenuModel::insert(const MenuCaller& caller, ResourceId rid,
                                              MenuKind kind, std::vector<MenuItemPayload> items,
                                              std::size_t position) {
  return add_items(caller, rid, kind, std::move(items), Where::at, position);
}

// The child is matched by node identity, not by menu id, so a different item that happens to carry
// the same id is left alone. Both the parent and the item must resolve in the caller's table.
Expected<void, std::string> MenuModel::remove(const MenuCaller& caller, ResourceId rid,
                                              MenuKind kind, MenuItemRef item) {
  auto parent = lookup(caller, rid, kind, kContainerKinds);
  if (!parent) return Unexpected(std::move(parent).error());
  auto child = find_in(caller.table, item.rid, item.kind);
  if (!child) return Unexpected(std::move(child).error());
  std::shared_ptr<MenuNode> removed;  // let go of after the lock
  {
    std::lock_guard lock(tree_->mutex);
    auto& kids = (*parent)->children;
    auto found = std::find(kids.begin(), kids.end(), *child);
    if (found == kids.end()) return Unexpected(std::string(kNotAChild));
    removed = detach(**parent, static_cast<std::size_t>(found - kids.begin()));
  }
  // The parent is reported, not the child, since the child is no longer under it and could not
  // lead to the places that showed it.
  changed(**parent);
  return {};
}

// A position past the end is not an error: it gives an empty result, which the page sees as null.
// A removed item is returned under a new resource id, so the page can still use it or put it
// elsewhere.
Expected<std::optional<ItemDescriptor>, std::string> MenuModel::remove_at(const MenuCaller& caller,
                                                                          ResourceId rid,
                                                                          MenuKind kind,
                                                                          std::size_t position) {
  auto parent = lookup(caller, rid, kind, kContainerKinds);
  if (!parent) return Unexpected(std::move(parent).error());
  std::shared_ptr<MenuNode> removed;
  {
    std::lock_guard lock(tree_->mutex);
    if (position < (*parent)->children.size()) removed = detach(**parent, position);
  }
  // Nothing was detached, so there is no redraw to ask for.
  if (!removed) return std::optional<ItemDescriptor>{};
  changed(**parent);
  return std::optional<ItemDescriptor>{describe(caller.table, std::move(removed))};
}

// Returns the direct children in menu order. Each call registers new resources for them, so
// calling it twice on a menu with three items adds six resources for the same three nodes.
Expected<std::vector<ItemDescriptor>, std::string> MenuModel::items(const MenuCaller& caller,
                                                                    ResourceId rid, MenuKind kind) {
  auto parent = lookup(caller, rid, kind, kContainerKinds);
  if (!parent) return Unexpected(std::move(parent).error());
  std::vector<std::shared_ptr<MenuNode>> children;
  {
    std::lock_guard lock(tree_->mutex);
    children = (*parent)->children;
  }
  // Added to the table with the tree lock released: one lock at a time.
  std::vector<ItemDescriptor> out;
  out.reserve(children.size());
  for (auto& child : children) out.push_back(describe(caller.table, std::move(child)));
  return out;
}

// Searches the direct children only, not the contents of submenus. Ids need not be unique, and the
// first match in menu order is returned; no match is an empty result, not an error.
Expected<std::optional<ItemDescriptor>, std::string> MenuModel::get(const MenuCaller& caller,
                                                                    ResourceId rid, MenuKind kind,
                                                                    std::string_view id) {
  auto parent = lookup(caller, rid, kind, kContainerKinds);
  if (!parent) return Unexpected(std::move(parent).error());
  std::shared_ptr<MenuNode> found;
  {
    std::lock_guard lock(tree_->mutex);
    for (const auto& child : (*parent)->children) {
      if (child->id == id) {
        found = child;
        break;
      }
    }
  }
  if (!found) return std::optional<ItemDescriptor>{};
  return std::optional<ItemDescriptor>{describe(caller.table, std::move(found))};
}

Expected<std::string, std::string> MenuModel::text(const MenuCaller& caller, ResourceId rid,
                                                   MenuKind kind) const {
  auto node = lookup(caller, rid, kind, kTextKinds);
  if (!node) return Unexpected(std::move(node).error());
  std::lock_guard lock(tree_->mutex);
  // The copy is made before the lock is released, so a `set_text` on another thread cannot change
  // the string halfway.
  return (*node)->text;
}

// The pattern the other setters follow: look up, change the node in an inner block, then report.
// The block matters because `changed` locks the same mutex again.
Expected<void, std::string> MenuModel::set_text(const MenuCaller& caller, ResourceId rid,
                                                MenuKind kind, std::string text) {
  auto node = lookup(caller, rid, kind, kTextKinds);
  if (!node) return Unexpected(std::move(node).error());
  {
    std::lock_guard lock(tree_->mutex);
    (*node)->text = std::move(text);
  }
  changed(**node);
  return {};
}

Expected<bool, std::string> MenuModel::is_enabled(const MenuCaller& caller, ResourceId rid,
                                                  MenuKind kind) const {
  auto node = lookup(caller, rid, kind, kEnabledKinds);
  if (!node) return Unexpected(std::move(node).error());
  std::lock_guard lock(tree_->mutex);
  return (*node)->enabled;
}

Expected<void, std::string> MenuModel::set_enabled(const MenuCaller& caller, ResourceId rid,
                                                   MenuKind kind, bool enabled) {
  auto node = lookup(caller, rid, kind, kEnabledKinds);
  if (!node) return Unexpected(std::move(node).error());
  {
    std::lock_guard lock(tree_->mutex);
    (*node)->enabled = enabled;
  }
  changed(**node);
  return {};
}

// An absent accelerator clears the current one. The text is checked before the node is touched, so
// a refused text leaves the old accelerator in place.
Expected<void, std::string> MenuModel::set_accelerator(const MenuCaller& caller, ResourceId rid,
                                                       MenuKind kind,
                                                       std::optional<std::string> accelerator) {
  auto node = lookup(caller, rid, kind, kAcceleratorKinds);
  if (!node) return Unexpected(std::move(node).error());
  auto accepted = check_accelerator(accelerator);
  if (!accepted) return accepted;
  {
    std::lock_guard lock(tree_->mutex);
    (*node)->accelerator = std::move(accelerator);
  }
  changed(**node);
  return {};
}

// Takes no kind, because only check items have this state; the id of any other kind is not found.
Expected<bool, std::string> MenuModel::is_checked(const MenuCaller& caller, ResourceId rid) const {
  auto node = find_in(caller.table, rid, MenuKind::Check);
  if (!node) return Unexpected(std::move(node).error());
  std::lock_guard lock(tree_->mutex);
  return (*node)->checked;
}

// Sets this one node and redraws it but sends nothing to its handler, unlike `activate`, which
// flips every check item with the id and notifies the page.
Expected<void, std::string> MenuModel::set_checked(const MenuCaller& caller, ResourceId rid,
                                                   bool checked) {
  auto node = find_in(caller.table, rid, MenuKind::Check);
  if (!node) return Unexpected(std::move(node).error());
  {
    std::lock_guard lock(tree_->mutex);
    (*node)->checked = checked;
  }
  changed(**node);
  return {};
}

// An absent icon removes the current one. Conversion needs the resource table, so it is finished
// before the tree lock is taken, and a failed conversion leaves the old icon.
Expected<void, std::string> MenuModel::set_icon(const MenuCaller& caller, ResourceId rid,
                                                MenuKind kind, std::optional<IconValue> icon) {
  auto node = lookup(caller, rid, kind, kIconKinds);
  if (!node) return Unexpected(std::move(node).error());
  std::optional<MenuIcon> resolved;
  if (icon) {
    auto converted = resolve_icon(std::move(*icon), caller.table);
    if (!converted) return Unexpected(std::move(converted).error());
    resolved = std::move(*converted);
  }
  {
    std::lock_guard lock(tree_->mutex);
    std::swap((*node)->icon, resolved);  // the old icon goes after the lock
  }
  changed(**node);
  return {};
}

// No window means the application slot; a window label picks that window's slot, which is created
// on first use. The label is not checked against open windows. The replaced menu is returned under
// a new resource id, so the page can restore it later.
Expected<std::optional<MenuDescriptor>, std::string> MenuModel::set_slot(
    const MenuCaller& caller, ResourceId rid, const std::optional<std::string>& window) {
  auto menu = find_in(caller.table, rid, MenuKind::Menu);
  if (!menu) return Unexpected(std::move(menu).error());
  std::shared_ptr<MenuNode> previous;
  {
    std::lock_guard lock(tree_->mutex);
    auto& slot = window ? tree_->window_menus[*window] : tree_->app_menu;
    previous = std::exchange(slot, *menu);
  }
  // The place is known here, so no search through the tree is needed. Reported after the lock is
  // released, since a redraw that reads the menu back through `shown_menu` takes the same mutex.
  notify({MenuPlace{window}});
  if (!previous) return std::optional<MenuDescriptor>{};
  std::string id = previous->id;
  return std::optional<MenuDescriptor>{
      MenuDescriptor{add_to(caller.table, std::move(previous)), std::move(id)}};
}

Expected<std::optional<MenuDescriptor>, std::string> MenuModel::set_as_app_menu(
    const MenuCaller& caller, ResourceId rid) {
  return set_slot(caller, rid, std::nullopt);
}

Expected<std::optional<MenuDescriptor>, std::string> MenuModel::set_as_window_menu(
    const MenuCaller& caller, ResourceId rid, std::string_view window) {
  return set_slot(caller, rid, std::string(window));
}

void MenuModel::forget_window(std::string_view window) {
  // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
  // released first and a menu whose last owner this is gets torn down outside it.
  std::shared_ptr<MenuNode> previous;
  std::lock_guard lock(tree_->mutex);
  auto it = tree_->window_menus.find(window);
  if (it == tree_->window_menus.end()) return;
  previous = std::move(it->second);
  tree_->window_menus.erase(it);
}

// The snapshot is taken under the lock so that the tree cannot change while it is being read.
std::optional<MenuSnapshot> MenuModel::app_menu() const {
  std::lock_guard lock(tree_->mutex);
  if (!tree_->app_menu) return std::nullopt;
  return snapshot_of(*tree_->app_menu);
}

std::optional<MenuSnapshot> MenuModel::window_menu(std::string_view window) const {
  std::lock_guard lock(tree_->mutex);
  auto it = tree_->window_menus.find(window);
  if (it == tree_->window_menus.end()) return std::nullopt;
  return snapshot_of(*it->second);
}

// A window's own menu hides the application's; the application menu is used only when the window
// has no slot. Both are read under one lock, so a concurrent change cannot make the answer mix two
// states.
std::optional<MenuSnapshot> MenuModel::shown_menu(std::string_view window) const {
  std::lock_guard lock(tree_->mutex);
  auto it = tree_->window_menus.find(window);
  if (it != tree_->window_menus.end()) return snapshot_of(*it->second);
  if (tree_->app_menu) return snapshot_of(*tree_->app_menu);
  return std::nullopt;
}

// Accepts a submenu as well as a menu, so either can be the root of what is shown.
Expected<MenuSnapshot, std::string> MenuModel::snapshot(const MenuCaller& caller, ResourceId rid,
                                                        MenuKind kind) const {
  auto node = lookup(caller, rid, kind, kContainerKinds);
  if (!node) return Unexpected(std::move(node).error());
  std::lock_guard lock(tree_->mutex);
  return snapshot_of(**node);
}

// Several living nodes may share an id. All check items among them flip, but the page gets one
// message. With check items A (no handler) and B (handler) and a plain item C (no handler) under
// one id, A and B flip and B's handler receives the id. An id without living nodes does nothing.
void MenuModel::activate(std::string_view menu_id) {
  // The id lock is held for this lookup only.
  const auto nodes = tree_->ids->living(menu_id);
  std::vector<const MenuNode*> flipped;
  {
    std::lock_guard lock(tree_->mutex);
    for (const auto& node : nodes) {
      if (node->kind != MenuKind::Check) continue;
      node->checked = !node->checked;
      // Plain pointers are enough: `nodes` owns the items until the function returns.
      flipped.push_back(node.get());
    }
  }
  for (const MenuNode* node : flipped) changed(*node);
  // Searched from the back, so the last node in the list that has a handler gets the message. The
  // flips are already done, so a page that asks `is_checked` from its handler reads the new state.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if ((*it)->handler) {
      (*it)->handler->send_json(Json(std::string(menu_id)));
      break;
    }
  }
}

// Must be called without the tree mutex, which it takes to find the places showing the node. The
// callback runs after the release and may therefore read the model. Without a callback the search
// is skipped altogether.
void MenuModel::changed(const MenuNode& node) {
  if (!env_.shown_menu_changed) return;
  std::vector<MenuPlace> places;
  {
    std::lock_guard lock(tree_->mutex);
    places = tree_->places_showing(node);
  }
  notify(places);
}

void MenuModel::notify(const std::vector<MenuPlace>& places) {
  if (!env_.shown_menu_changed) return;
  for (const auto& place : places) env_.shown_menu_changed(place);
}

}  // namespace quenora::commands
