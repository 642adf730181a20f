#pragma once
// The store pages the main menu links to, one per platform. Settings of the app.
namespace game::store {

constexpr const char* kGameAndroid = "https://play.google.com/store/apps/details?id=com.quillfern.pobbleton";
constexpr const char* kGameIos = "https://apps.apple.com/app/pobbleton/id1000000001";
constexpr const char* kMakerAndroid = "https://play.google.com/store/apps/developer?id=Quillfern";
constexpr const char* kMakerIos = "https://apps.apple.com/developer/quillfern/id1000000000";

}  // namespace game::store
