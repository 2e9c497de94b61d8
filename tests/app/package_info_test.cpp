/*
 * Checks that the compiled-in configuration turns into package information with the expected
 * fields, and that a missing or malformed version is reported as an error. Both tests start from
 * build_app_config; the second changes only the version.
 */
#include "app/package_info.hpp"

#include <gtest/gtest.h>

namespace quenora::app {
namespace {

TEST(PackageInfo, FromTheCompiledInConfiguration) {
  auto config = build_app_config();
  ASSERT_TRUE(config) << config.error();
  auto info = build_package_info(*config);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->name, "Quenora");
  EXPECT_EQ(info->version.major, 1u);
  EXPECT_EQ(info->version.minor, 0u);
  EXPECT_EQ(info->version.patch, 0u);
  EXPECT_TRUE(info->version.pre_release.empty());
  EXPECT_TRUE(info->version.build.empty());
  EXPECT_EQ(info->version.to_string(), "1.0.0");
  EXPECT_EQ(info->authors, "");
  EXPECT_EQ(info->description, "Quenora para Windows");
  EXPECT_EQ(info->package_name, "brevalon");
}

TEST(PackageInfo, VersionThatIsNotSemanticIsAnError) {
  // The compiled-in configuration, which has a product name, with other versions.
  auto built = build_app_config();
  ASSERT_TRUE(built) << built.error();
  AppConfig config = *built;
  for (const char* bad : {"1.0", "01.0.0", "v1.0.0", ""}) {
    config.version = bad;
    auto info = build_package_info(config);
    ASSERT_FALSE(info) << bad;
    // rfind from position 0 can match only at the start, so the prefix with the quoted version is
    // fixed while the reason after the colon stays free.
    EXPECT_EQ(info.error().rfind(std::string("invalid package version `") + bad + "`: ", 0), 0u);
  }
  // An absent version is refused too, like the empty string tried above.
  config.version.reset();
  EXPECT_FALSE(build_package_info(config));

  config.version = "2.1.3-beta.1+build.7";
  auto info = build_package_info(config);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->version.to_string(), "2.1.3-beta.1+build.7");
}

}  // namespace
}  // namespace quenora::app
