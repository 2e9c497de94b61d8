/*
 * Resolving a capability turns its labels and origins into one list of grants, then follows its
 * permission references through the catalogue, giving that same list to every command reached.
 * Sets lead recursively to further sets or permissions, and permissions fill the allowed and
 * denied tables. One expander serves all references of a capability, so its tables and its record
 * of visited sets build up across them. The first error ends the work, and no partial tables are
 * returned.
 */
#include "acl/capability.hpp"

#include <set>
#include <utility>

namespace quenora::acl {
namespace {

// Dropped only from table keys; catalogue lookups use the manifest key with its prefix.
constexpr std::string_view kCorePrefix = "core:";

// Both views point into the caller's strings, so a Reference must not outlive them.
struct Reference {
  std::string_view manifest_key;
  std::string_view identifier;
};

// A reference with a colon is qualified and splits at its last colon; a bare
// identifier belongs to `enclosing` (none at the capability's top level).
std::optional<Reference> split_reference(std::string_view reference,
                                         std::optional<std::string_view> enclosing) {
  // The last colon counts because a manifest key may contain one: "core:window:default" gives
  // "core:window" and "default".
  auto colon = reference.rfind(':');
  if (colon != std::string_view::npos) {
    return Reference{reference.substr(0, colon), reference.substr(colon + 1)};
  }
  if (!enclosing) return std::nullopt;
  return Reference{*enclosing, reference};
}

// Serves one capability: call expand for each reference, then take once at the end.
class Expander {
 public:
  Expander(const PermissionCatalogue& catalogue, std::vector<CommandGrant> grants)
      : catalogue_(catalogue), grants_(std::move(grants)) {}

  Expected<void, std::string> expand(std::string_view reference,
                                     std::optional<std::string_view> enclosing) {
    auto ref = split_reference(reference, enclosing);
    if (!ref) {
      return Unexpected("permission reference \"" + std::string(reference) +
                        "\" names no manifest");
    }
    auto manifest_it = catalogue_.find(ref->manifest_key);
    if (manifest_it == catalogue_.end()) {
      return Unexpected("permission reference \"" + std::string(reference) +
                        "\" names an unknown manifest \"" + std::string(ref->manifest_key) + "\"");
    }
    // Refers to the catalogue's own key, which stays valid as the enclosing manifest throughout
    // the recursion.
    const std::string& manifest_key = manifest_it->first;
    const GroupManifest& manifest = manifest_it->second;

    // Sets are tried before permissions, so a set hides a permission with the same identifier in
    // its manifest.
    if (const PermissionBundle* set = manifest.find_set(ref->identifier)) {
      // Each set is expanded once: a set reached again (or through a cycle)
      // adds nothing new.
      if (!expanded_sets_.emplace(manifest_key, set->identifier).second) return {};
      for (const std::string& member : set->members) {
        // A bare member is looked up in this set's manifest, while a qualified one may lead to
        // another.
        if (auto done = expand(member, manifest_key); !done) return done;
      }
      return {};
    }
    // One permission may fill both tables, even for the same command; authorization consults the
    // denied table first.
    if (const CommandPermission* permission = manifest.find_permission(ref->identifier)) {
      for (const std::string& command : permission->commands_allowed) {
        add(tables_.allowed, command_table_key(manifest_key, command));
      }
      for (const std::string& command : permission->commands_denied) {
        add(tables_.denied, command_table_key(manifest_key, command));
      }
      return {};
    }
    return Unexpected("permission reference \"" + std::string(reference) + "\": manifest \"" +
                      manifest_key + "\" has no set or permission \"" +
                      std::string(ref->identifier) + "\"");
  }

  ResolvedTables take() && { return std::move(tables_); }

 private:
  // A command reached twice keeps its first entry, which loses nothing since every entry gets the
  // same grants. With no grants the key is still added, with an empty list.
  void add(GrantTable& table, std::string key) { table.try_emplace(std::move(key), grants_); }

  const PermissionCatalogue& catalogue_;
  std::vector<CommandGrant> grants_;
  // Pairs of manifest key and set identifier, as different manifests may use the same identifier,
  // such as "default".
  std::set<std::pair<std::string, std::string>> expanded_sets_;
  ResolvedTables tables_;
};

Expected<std::vector<GlobPattern>, std::string> compile_labels(
    const std::vector<std::string>& patterns) {
  std::vector<GlobPattern> compiled;
  for (const std::string& text : patterns) {
    auto pattern = GlobPattern::compile(text);
    if (!pattern) {
      return Unexpected("invalid label pattern \"" + text + "\": " + pattern.error());
    }
    compiled.push_back(std::move(*pattern));
  }
  return compiled;
}

// The grants every command reached by the capability receives: one per context.
Expected<std::vector<CommandGrant>, std::string> capability_grants(const Capability& capability) {
  auto windows = compile_labels(capability.windows);
  if (!windows) return Unexpected(std::move(windows).error());
  auto webviews = compile_labels(capability.webviews);
  if (!webviews) return Unexpected(std::move(webviews).error());

  std::vector<GrantContext> contexts;
  // A local capability with two remote URLs yields three grants; one with neither yields none, so
  // its commands match no caller.
  if (capability.local) contexts.push_back(GrantContext::local());
  for (const std::string& url : capability.remote_urls) {
    auto context = GrantContext::remote(url);
    if (!context) return Unexpected(std::move(context).error());
    contexts.push_back(std::move(*context));
  }

  std::vector<CommandGrant> grants;
  for (GrantContext& context : contexts) {
    // Each grant gets its own copy of the patterns, since the lists are needed again for the next
    // context.
    grants.push_back(CommandGrant{std::move(context), *windows, *webviews, std::nullopt});
  }
  return grants;
}

}  // namespace

// Members not set here keep Capability's defaults. Resolving it needs a "core" manifest with a set
// or permission called "default".
Capability application_capability() {
  Capability capability;
  capability.windows = {"main"};
  capability.local = true;
  capability.permissions = {"core:default"};
  return capability;
}

std::string command_table_key(std::string_view manifest_key, std::string_view command) {
  // "core:window" with "close" gives "plugin:window|close". Plain "core" lacks the colon and stays
  // whole, giving "plugin:core|close".
  if (manifest_key.starts_with(kCorePrefix)) manifest_key.remove_prefix(kCorePrefix.size());
  std::string key = "plugin:";
  key += manifest_key;
  key += '|';
  key += command;
  return key;
}

Expected<ResolvedTables, std::string> resolve_capability(const PermissionCatalogue& catalogue,
                                                         const Capability& capability) {
  auto grants = capability_grants(capability);
  if (!grants) return Unexpected(std::move(grants).error());
  Expander expander(catalogue, std::move(*grants));
  // There is no enclosing manifest at this level, so a bare identifier is an error here.
  for (const std::string& reference : capability.permissions) {
    if (auto done = expander.expand(reference, std::nullopt); !done) {
      return Unexpected(std::move(done).error());
    }
  }
  return std::move(expander).take();
}

}  // namespace quenora::acl
