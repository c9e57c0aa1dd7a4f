#pragma once
namespace brak {
inline constexpr const char* kGameVersion = "1.0.0";  // the release, as packages and --version show it
inline constexpr int kGameRulesVersion = 2;           // raised whenever a rule of the game changes
}  // namespace brak
