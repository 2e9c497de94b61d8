#include "commands/menu/menu_commands.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "commands/image_value.hpp"
#include "commands/menu/accelerator.hpp"
#include "commands/menu/host_menu.hpp"
#include "commands/menu/menu_tree.hpp"
#include "commands/resource_table.hpp"
#include "commands/window_values.hpp"
#include "support/error_text.hpp"

namespace quenora::commands {

namespace {

using bridge::Call;
using bridge::ChannelRef;
using bridge::command;
using bridge::Optional;
using bridge::Reply;
using bridge::Required;
using bridge::RunsOn;

// What the page hears when the main loop has ended before a menu job ran.
constexpr std::string_view kNoAnswer = "failed to receive message";

// None means the role is not an editing command, which lets act() go on to the window roles.
std::optional<host::EditingCommand> editing_command(host::PredefinedRole role) {
  switch (role) {
    case host::PredefinedRole::Copy:
      return host::EditingCommand::Copy;
    case host::PredefinedRole::Cut:
      return host::EditingCommand::Cut;
    case host::PredefinedRole::Paste:
      return host::EditingCommand::Paste;
    case host::PredefinedRole::SelectAll:
      return host::EditingCommand::SelectAll;
    case host::PredefinedRole::Undo:
      return host::EditingCommand::Undo;
    case host::PredefinedRole::Redo:
      return host::EditingCommand::Redo;
    default:
      return std::nullopt;
  }
}

// The predefined item with `id` in a drawn menu, if it is one.
const MenuSnapshot* find_item(const MenuSnapshot& menu, std::string_view id) {
  // Searches depth first and returns the first match. A submenu is never returned itself, even
  // when its id matches, but its children are still searched.
  for (const auto& item : menu.items) {
    if (item.id == id && item.kind != MenuKind::Submenu) return &item;
    if (const auto* found = find_item(item, id)) return found;
  }
  return nullptr;
}

// The caller's table, kept alive for the call, and the model's view of it.
struct CallerTable {
  // Declared before `caller`, which is initialised from `*table`; members are initialised in the
  // order of their declaration.
  std::shared_ptr<NativeResourceTable> table;
  MenuCaller caller;
  CallerTable(MenuCommands& group, const Call& call)
      : table(group.tables().webview_table(call.caller())), caller{*table, call.caller()} {}
};

// For commands that have nothing to tell the page on success: the answer is null, and a failure
// passes on the model's text unchanged.
Reply done(const Expected<void, std::string>& outcome) {
  if (!outcome) return Unexpected(outcome.error());
  return Reply::null();
}

// For commands that answer a value. Strings and booleans become JSON directly; other types need a
// to_json overload, so a new result type without one does not compile.
template <class T>
Reply answer(Expected<T, std::string> outcome) {
  if (!outcome) return Unexpected(std::move(outcome).error());
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
    return Json(*outcome);
  } else {
    return to_json(*outcome);
  }
}

// Limits a page's 64-bit position to what size_t can hold. Where size_t has 32 bits, a plain cast
// would turn 4294967297 into 1 and address the wrong item; this gives 4294967295 instead.
std::size_t index(std::uint64_t position) {
  return position > std::numeric_limits<std::size_t>::max()
             ? std::numeric_limits<std::size_t>::max()
             : static_cast<std::size_t>(position);
}

// ---- the commands --------------------------------------------------------

Reply create(MenuCommands& group, const Call& call, MenuKind kind,
             std::optional<MenuItemOptions> options, ChannelRef handler) {
  // Missing options become default ones, so the model does not have to tell the two cases apart.
  CallerTable at(group, call);
  auto made = group.model().create(at.caller, kind, std::move(options).value_or(MenuItemOptions{}),
                                   handler);
  if (!made) return Unexpected(std::move(made).error());
  return made->to_json();
}

Reply create_default(MenuCommands& group, const Call& call) {
  CallerTable at(group, call);
  // The about details come from the group, as the page passes no arguments to this command.
  auto made = group.model().create_default(at.caller, group.about());
  if (!made) return Unexpected(std::move(made).error());
  return made->to_json();
}

Reply append(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
             std::vector<MenuItemPayload> items) {
  // Like the other editing commands, this one only changes the model; redrawing follows from the
  // model's callback, not from here.
  CallerTable at(group, call);
  return done(group.model().append(at.caller, rid, kind, std::move(items)));
}

Reply prepend(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
              std::vector<MenuItemPayload> items) {
  CallerTable at(group, call);
  return done(group.model().prepend(at.caller, rid, kind, std::move(items)));
}

Reply insert(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
             std::vector<MenuItemPayload> items, std::uint64_t position) {
  CallerTable at(group, call);
  // The position is limited here but not compared with the number of items, which is left to the
  // model.
  return done(group.model().insert(at.caller, rid, kind, std::move(items), index(position)));
}

Reply remove(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
             MenuItemRef item) {
  CallerTable at(group, call);
  return done(group.model().remove(at.caller, rid, kind, item));
}

Reply remove_at(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
                std::uint64_t position) {
  CallerTable at(group, call);
  // Uses answer() where remove uses done(): the page did not name the item, so it is told what was
  // taken out.
  return answer(group.model().remove_at(at.caller, rid, kind, index(position)));
}

Reply items(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind) {
  CallerTable at(group, call);
  return answer(group.model().items(at.caller, rid, kind));
}

Reply get(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind, std::string id) {
  CallerTable at(group, call);
  return answer(group.model().get(at.caller, rid, kind, id));
}

// The target window is `call.window`: the row names "window" as its key.
Reply popup_menu(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
                 std::optional<std::string> /*window*/, std::optional<Position> at) {
  // Named `table` because `at` is already the position parameter here.
  CallerTable table(group, call);
  auto menu = group.model().snapshot(table.caller, rid, kind);
  // A failed snapshot returns before the window is touched. On success the menu is drawn from this
  // copy of the model's state.
  if (!menu) return Unexpected(std::move(menu).error());
  std::optional<host::PhysicalPosition> point;
  // The conversion uses the scale factor of the window the menu opens in, so it has to happen
  // after the dispatcher has found that window. Without a position, `point` stays empty and the
  // host receives none.
  if (at) point = to_physical(*at, call.window->native().scale_factor());
  return done(group.popup(*call.window, *menu, point));
}

Reply set_as_app_menu(MenuCommands& group, const Call& call, ResourceId rid) {
  CallerTable at(group, call);
  return answer(group.model().set_as_app_menu(at.caller, rid));
}

// The model keeps the slot under the label of the window, open now.
Reply set_as_window_menu(MenuCommands& group, const Call& call, ResourceId rid,
                         std::optional<std::string> /*window*/) {
  CallerTable at(group, call);
  // The label is taken from the window the dispatcher found, not from the page's argument, which
  // may be left out.
  return answer(group.model().set_as_window_menu(at.caller, rid, call.window->label()));
}

Reply text(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind) {
  CallerTable at(group, call);
  return answer(group.model().text(at.caller, rid, kind));
}

Reply set_text(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
               std::string value) {
  CallerTable at(group, call);
  return done(group.model().set_text(at.caller, rid, kind, std::move(value)));
}

Reply is_enabled(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind) {
  CallerTable at(group, call);
  return answer(group.model().is_enabled(at.caller, rid, kind));
}

Reply set_enabled(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
                  bool enabled) {
  CallerTable at(group, call);
  return done(group.model().set_enabled(at.caller, rid, kind, enabled));
}

Reply set_accelerator(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
                      std::optional<std::string> accelerator) {
  CallerTable at(group, call);
  // An accelerator that is left out reaches the model as an empty optional, not as an empty text,
  // which would fail to parse.
  return done(group.model().set_accelerator(at.caller, rid, kind, std::move(accelerator)));
}

Reply is_checked(MenuCommands& group, const Call& call, ResourceId rid) {
  CallerTable at(group, call);
  return answer(group.model().is_checked(at.caller, rid));
}

Reply set_checked(MenuCommands& group, const Call& call, ResourceId rid, bool checked) {
  CallerTable at(group, call);
  return done(group.model().set_checked(at.caller, rid, checked));
}

Reply set_icon(MenuCommands& group, const Call& call, ResourceId rid, MenuKind kind,
               std::optional<IconValue> icon) {
  CallerTable at(group, call);
  return done(group.model().set_icon(at.caller, rid, kind, std::move(icon)));
}

// Menus of another platform's application object; nothing to do here.
Reply accepted(MenuCommands&, const Call&, ResourceId) { return Reply::null(); }

}  // namespace

// Keeps only the verdict of the parser. The model is given this function to check texts with the
// same parser that host_menu.cpp later uses for drawing, so both agree on what is valid.
Expected<void, std::string> check_accelerator(std::string_view text) {
  auto parsed = parse_accelerator(text);
  if (!parsed) return Unexpected(std::move(parsed).error());
  return {};
}

// ---------------------------------------------------------------------------
// The native menus: each window's menu bar and its last context menu. Main
// thread only.
// ---------------------------------------------------------------------------

class MenuCommands::NativeMenus {
 public:
  // `alive_` is a shared cell that points back to this object. Posted jobs hold the cell, not the
  // object, so they can tell whether it still exists.
  explicit NativeMenus(MenuCommands& group)
      : group_(group), alive_(std::make_shared<NativeMenus*>(this)) {}
  // Empties the shared cell, so a job still waiting in the host's queue returns without touching
  // the destroyed object.
  ~NativeMenus() { *alive_ = nullptr; }

  // Shows `menu` as the window's menu bar, or takes the bar away.
  void draw_bar(shell::ShellWindow& window, const std::optional<MenuSnapshot>& menu) {
    auto drawn = bars_.find(window.label());
    if (!menu) {
      // Without a drawn bar there is nothing to detach, so a repeated removal does nothing.
      if (drawn == bars_.end()) return;
      // The window lets go of the menu before erase() destroys it; the other order would leave the
      // window pointing at a destroyed menu.
      window.native().set_menu(nullptr);
      bars_.erase(drawn);
      return;
    }
    if (drawn != bars_.end()) {
      // The snapshot is replaced together with the native menu, because activated() looks up
      // chosen ids in it. With an old snapshot, a newly added predefined item would not be found
      // and would do nothing.
      drawn->second->snapshot = *menu;
      drawn->second->native->update(to_menu_spec(*menu));
      return;
    }
    auto made = make(window.label(), *menu);
    if (!made) return;  // a host without native menus shows none
    // The window gets a bare pointer; ownership goes to `bars_` on the next line and lasts until
    // the bar is removed or the window is forgotten.
    window.native().set_menu((*made)->native.get());
    bars_[window.label()] = std::move(*made);
  }

  Expected<void, std::string> popup(shell::ShellWindow& window, const MenuSnapshot& menu,
                                    std::optional<host::PhysicalPosition> at) {
    auto made = make(window.label(), menu);
    if (!made) return Unexpected(fill_text(kMenuError, {made.error()}));
    auto& slot = popups_[window.label()];
    slot = std::move(*made);
    window.native().popup_menu(*slot->native, at);
    return {};
  }

  // The window is gone, and its menus with it.
  void forget(const std::string& window) {
    // If the entry stayed, a new window with the same label would take the update path in draw_bar
    // and never be given a menu of its own.
    bars_.erase(window);
    popups_.erase(window);
  }

 private:
  // A native menu together with what is needed to understand its events: the window's label and
  // the snapshot it was drawn from.
  struct Drawn final : host::MenuEvents {
    NativeMenus& owner;
    std::string window;
    MenuSnapshot snapshot;
    std::unique_ptr<host::NativeMenu> native;  // last: it goes before what it reports to

    Drawn(NativeMenus& owner, std::string window, MenuSnapshot snapshot)
        : owner(owner), window(std::move(window)), snapshot(std::move(snapshot)) {}
    void activated(const std::string& item_id) override {
      owner.activated(window, snapshot, item_id);
    }
  };

  Expected<std::unique_ptr<Drawn>, std::string> make(const std::string& window,
                                                     const MenuSnapshot& menu) {
    // Allocated on the heap before the native menu exists, because create_menu is given a
    // reference to it as the receiver of events. Moving the unique_ptr into a map later does not
    // change that address.
    auto drawn = std::make_unique<Drawn>(*this, window, menu);
    auto native = group_.shell().host().create_menu(to_menu_spec(menu), *drawn);
    if (!native) return Unexpected(std::move(native).error());
    drawn->native = std::move(*native);
    return drawn;
  }

  // The user chose `item_id` in a menu of `window`. The native menu is still
  // inside its own callback, so the rest runs as a job of its own: the model
  // may redraw (or the action close) the very menu that reported it.
  void activated(const std::string& window, const MenuSnapshot& menu, const std::string& item_id) {
    // The predefined details are copied now, while the snapshot is still the one the user chose
    // from; a redraw before the job runs may replace it.
    std::optional<PredefinedItem> predefined;
    if (const auto* item = find_item(menu, item_id)) predefined = item->predefined;
    group_.shell().host().post(
        [alive = alive_, window, id = item_id, predefined = std::move(predefined)] {
          // Must come first: the job may run after the menus have been destroyed.
          if (*alive == nullptr) return;
          auto& self = **alive;
          // The model hears of the choice before the built-in action runs, so a Quit or Close item
          // is reported before it takes effect.
          self.group_.model().activate(id);
          if (predefined) self.act(window, *predefined);
        });
  }

  // What a predefined item does to the window its menu belongs to.
  void act(const std::string& window, const PredefinedItem& item) {
    auto& shell = group_.shell();
    // Quit concerns the whole program, so it is handled before any window is looked up.
    if (item.role == host::PredefinedRole::Quit) {
      shell.request_exit(0);
      return;
    }
    (void)shell.with_window({}, window, [&](shell::ShellWindow& target) {
      using host::WindowFlag;
      // Editing commands go to the first web view of the window; a window without web views
      // ignores them.
      if (auto editing = editing_command(item.role)) {
        if (!target.webviews().empty()) {
          target.webviews().front()->native().run_editing_command(*editing);
        }
        return;
      }
      switch (item.role) {
        case host::PredefinedRole::Minimize:
          target.set_flag(WindowFlag::Minimized, true);
          break;
        case host::PredefinedRole::Maximize:
          // Maximize and Fullscreen switch back and forth, so choosing the item again restores the
          // window. Minimize and Hide only go one way.
          target.set_flag(WindowFlag::Maximized, !target.flag(WindowFlag::Maximized));
          break;
        case host::PredefinedRole::Fullscreen:
          target.set_flag(WindowFlag::Fullscreen, !target.flag(WindowFlag::Fullscreen));
          break;
        case host::PredefinedRole::Hide:
          target.set_flag(WindowFlag::Visible, false);
          break;
        // As the close button does: the pages may hold the window open.
        case host::PredefinedRole::CloseWindow:
          target.close_requested();
          break;
        case host::PredefinedRole::About:
          // An About item without details of its own opens the dialog with default ones.
          target.native().show_about(item.about.value_or(host::AboutDialog{}));
          break;
        default:
          break;
      }
    });
  }

  MenuCommands& group_;
  std::shared_ptr<NativeMenus*> alive_;  // posted activations check it
  std::map<std::string, std::unique_ptr<Drawn>, std::less<>> bars_;
  std::map<std::string, std::unique_ptr<Drawn>, std::less<>> popups_;
};

// `natives_` only stores a reference to the group here, so it can be built before the model
// exists. The model is built last, in the body, because its callback reaches `natives_` through
// redraw().
MenuCommands::MenuCommands(bridge::CommandRuntime runtime, ResourceTables& tables,
                           bridge::DataQueue& queue, host::AboutDialog about)
    : TableGroup(runtime),
      tables_(tables),
      about_(std::move(about)),
      natives_(std::make_unique<NativeMenus>(*this)) {
  // The callback may be called off the main thread, while native menus belong to it, hence
  // run_on_main. The inner lambda refers to `place` by reference, which relies on the job being
  // finished when run_on_main returns.
  model_ = std::make_unique<MenuModel>(
      MenuEnvironment{*runtime.shell, queue, &check_accelerator, [this](const MenuPlace& place) {
                        // The menu bars are redrawn before the command answers.
                        (void)shell().run_on_main([&] { redraw(place); });
                      }});
}

// The model goes first because its callback leads to `natives_`; in this order the callback's
// owner is gone before the native menus are.
MenuCommands::~MenuCommands() {
  model_.reset();
  natives_.reset();
}

// A place with a window redraws that window alone. Without one, the application menu has changed:
// of windows "a" and "b", where "b" has its own menu, only "a" is redrawn.
void MenuCommands::redraw(const MenuPlace& place) {
  std::vector<std::string> windows;
  if (place.window) {
    windows.push_back(*place.window);
  } else {
    // Every window without a menu of its own shows the application menu.
    for (auto& label : shell().window_labels()) {
      if (!model_->window_menu(label)) windows.push_back(std::move(label));
    }
  }
  for (const auto& label : windows) {
    (void)shell().with_window({}, label, [&](shell::ShellWindow& window) {
      // The menu is asked for at the moment of drawing. An empty result makes draw_bar take the
      // bar away, so setting and removing a menu share this path.
      natives_->draw_bar(window, model_->shown_menu(label));
    });
  }
}

Expected<void, std::string> MenuCommands::popup(shell::ShellWindow& window,
                                                const MenuSnapshot& menu,
                                                std::optional<host::PhysicalPosition> at) {
  return natives_->popup(window, menu, at);
}

// Both halves keep entries under the label, so both must be told; otherwise a later window with
// the same label would inherit them.
void MenuCommands::window_closed(const std::string& window_label) {
  natives_->forget(window_label);
  model_->forget_window(window_label);
}

const bridge::CommandTable<MenuCommands>& MenuCommands::commands() {
  using Rid = Required<ResourceId>;
  using Kind = Required<MenuKind>;
  using Items = Required<std::vector<MenuItemPayload>>;
  // The window a menu is shown in; the dispatcher looks it up.
  const bridge::TargetWindow window{"window", kNoAnswer};
  // What building items can fail with, beside `extra`: an accelerator, an
  // icon, an item the page holds.
  const auto item_errors = [](auto... extra) {
    std::vector<std::string> errors{std::string(extra)...};
    for (auto text : {kInvalidResourceId, kImageFromPathRefused, kImageFromBytesRefused}) {
      errors.emplace_back(text);
    }
    for (auto text : {kEmptyAcceleratorToken, kAcceleratorFormat, kUnrecognizedAcceleratorKey}) {
      errors.push_back(fill_text(kMenuError, {text}));
    }
    errors.push_back(menu_too_deep());
    return errors;
  };
  static const bridge::CommandTable<MenuCommands> table{
      command("new", RunsOn::Caller, &create, Kind{"kind"}, Optional<MenuItemOptions>{"options"},
              Required<ChannelRef>{"handler"})
          .about("Makes a menu or item of kind `kind` from `options`, as a resource of the calling "
                 "page, and registers `handler` for its menu id: the handler's channel gets the "
                 "menu id (a string) each time the user activates an item of that id. A Menu or "
                 "Submenu is opened, never activated: its handler, required all the same, hears "
                 "nothing unless an item is given the same menu id (each item's activations go to "
                 "its own handler). Answers [resource id, menu id]; later calls name the resource "
                 "with this id and this `kind`.",
                 "MenuRef", item_errors(kPredefinedItemRequired))
          .example(
              R"({"kind":"MenuItem","options":{"id":"save","text":"Guardar","accelerator":"CmdOrCtrl+S"},"handler":"$channel"})"),
      command("create_default", RunsOn::Caller, &create_default)
          .about("Makes the default menu: File, Edit, Window and Help submenus (shown only once "
                 "set as a menu). Answers [resource id, menu id].",
                 "MenuRef"),
      command("append", RunsOn::Caller, &append, Rid{"rid"}, Kind{"kind"}, Items{"items"})
          .about("Adds the items at the end. Kinds: Menu, Submenu.", "null",
                 item_errors(kUnexpectedMenuKind, kSubmenuCycle))
          .example(
              R"({"rid":"$menu","kind":"Menu","items":[{"text":"Salir"},{"item":"Separator"}]})",
              "null"),
      command("prepend", RunsOn::Caller, &prepend, Rid{"rid"}, Kind{"kind"}, Items{"items"})
          .about("Puts each item at the front in turn (several end up reversed). Kinds: Menu, "
                 "Submenu.",
                 "null", item_errors(kUnexpectedMenuKind, kSubmenuCycle))
          .example(R"({"rid":"$menu","kind":"Menu","items":[{"text":"Nuevo"}]})", "null"),
      command("insert", RunsOn::Caller, &insert, Rid{"rid"}, Kind{"kind"}, Items{"items"},
              Required<std::uint64_t>{"position"})
          .about("Inserts the items at `position`, `position` + 1, ... Kinds: Menu, Submenu.",
                 "null", item_errors(kUnexpectedMenuKind, kSubmenuCycle))
          .example(
              R"({"rid":"$submenu","kind":"Submenu","items":[{"text":"Cerrar"}],"position":1})",
              "null"),
      command("remove", RunsOn::Caller, &remove, Rid{"rid"}, Kind{"kind"},
              Required<MenuItemRef>{"item"})
          .about("Removes the child `item`. Kinds: Menu, Submenu.", "null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId),
                  std::string(kNotAChild)})
          .example(R"({"rid":"$submenu","kind":"Submenu","item":["$item","MenuItem"]})", "null"),
      command("remove_at", RunsOn::Caller, &remove_at, Rid{"rid"}, Kind{"kind"},
              Required<std::uint64_t>{"position"})
          .about("Removes the child at `position`; answers its descriptor, or null when there is "
                 "none. Kinds: Menu, Submenu.",
                 "MenuItemDescriptor | null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$submenu","kind":"Submenu","position":5})", "null"),
      command("items", RunsOn::Caller, &items, Rid{"rid"}, Kind{"kind"})
          .about("The direct children, in menu order (each call registers them as new resources). "
                 "Kinds: Menu, Submenu.",
                 "MenuItemDescriptor[]",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$menu","kind":"Menu"})"),
      command("get", RunsOn::Caller, &get, Rid{"rid"}, Kind{"kind"}, Required<std::string>{"id"})
          .about("The first direct child with menu id `id`, or null (submenus are not searched). "
                 "Kinds: Menu, Submenu.",
                 "MenuItemDescriptor | null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$submenu","kind":"Submenu","id":"open"})"),
      command("popup", RunsOn::Window, &popup_menu, Rid{"rid"}, Kind{"kind"}, window,
              Optional<Position>{"at"})
          .about("Shows the menu as a context menu of `window` (absent: the calling page's), at "
                 "`at` in its client area or at the cursor. Kinds: Menu, Submenu.",
                 "null", {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$menu","kind":"Menu"})", "null"),
      command("set_as_app_menu", RunsOn::Pool, &set_as_app_menu, Rid{"rid"})
          .about("Makes the menu the application menu, the menu bar of every window without one of "
                 "its own. Answers the menu it replaces, or null.",
                 "MenuRef | null", {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$menu"})"),
      command("set_as_window_menu", RunsOn::Window, &set_as_window_menu, Rid{"rid"}, window)
          .about("Makes the menu the menu bar of `window` (absent: the calling page's). Answers "
                 "the menu it replaces, or null.",
                 "MenuRef | null", {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$menu"})"),
      command("text", RunsOn::Caller, &text, Rid{"rid"}, Kind{"kind"})
          .about("The item's label. Kinds: MenuItem, Predefined, Submenu, Check, Icon.", "string",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$item","kind":"MenuItem"})", R"("Abrir")"),
      command("set_text", RunsOn::Caller, &set_text, Rid{"rid"}, Kind{"kind"},
              Required<std::string>{"text"})
          .about("Sets the item's label. Kinds: MenuItem, Predefined, Submenu, Check, Icon.",
                 "null", {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$item","kind":"MenuItem","text":"Abrir..."})", "null"),
      command("is_enabled", RunsOn::Caller, &is_enabled, Rid{"rid"}, Kind{"kind"})
          .about("Whether the item is enabled. Kinds: MenuItem, Submenu, Check, Icon.", "boolean",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$item","kind":"MenuItem"})", R"(true)"),
      command("set_enabled", RunsOn::Caller, &set_enabled, Rid{"rid"}, Kind{"kind"},
              Required<bool>{"enabled"})
          .about("Enables the item or greys it out. Kinds: MenuItem, Submenu, Check, Icon.", "null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(R"({"rid":"$item","kind":"MenuItem","enabled":false})", "null"),
      command("set_accelerator", RunsOn::Caller, &set_accelerator, Rid{"rid"}, Kind{"kind"},
              Optional<std::string>{"accelerator"})
          .about("Sets the item's keyboard shortcut (\"CmdOrCtrl+Shift+S\"); null removes it. "
                 "Kinds: MenuItem, Check, Icon.",
                 "null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId),
                  fill_text(kMenuError, {kEmptyAcceleratorToken}),
                  fill_text(kMenuError, {kAcceleratorFormat}),
                  fill_text(kMenuError, {kUnrecognizedAcceleratorKey})})
          .example(R"({"rid":"$item","kind":"MenuItem","accelerator":"CmdOrCtrl+O"})", "null"),
      command("is_checked", RunsOn::Caller, &is_checked, Rid{"rid"})
          .about("Whether the Check item is checked.", "boolean", {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$check"})", R"(false)"),
      command("set_checked", RunsOn::Caller, &set_checked, Rid{"rid"}, Required<bool>{"checked"})
          .about("Sets or clears the check mark of a Check item.", "null",
                 {std::string(kInvalidResourceId)})
          .example(R"({"rid":"$check","checked":true})", "null"),
      command("set_icon", RunsOn::Caller, &set_icon, Rid{"rid"}, Kind{"kind"},
              Optional<IconValue>{"icon"})
          .about("Sets the item's icon; null removes it. Kinds: Icon, Submenu.", "null",
                 {std::string(kUnexpectedMenuKind), std::string(kInvalidResourceId)})
          .example(
              R"({"rid":"$icon","kind":"Icon","icon":{"rgba":[0,0,255,255],"width":1,"height":1}})",
              "null"),
      command("set_as_windows_menu_for_nsapp", RunsOn::Caller, &accepted, Rid{"rid"})
          .about("Accepted; no effect on Windows.", "null")
          .example(R"({"rid":"$submenu"})", "null"),
      command("set_as_help_menu_for_nsapp", RunsOn::Caller, &accepted, Rid{"rid"})
          .about("Accepted; no effect on Windows.", "null")
          .example(R"({"rid":"$submenu"})", "null"),
  };
  return table;
}

}  // namespace quenora::commands
