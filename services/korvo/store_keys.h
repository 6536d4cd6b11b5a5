#pragma once
// Every key the game keeps in the stored settings, with its type and the value read
// when it is absent. Integers are 32-bit signed; text is text.
namespace Korvo::Keys {

inline constexpr const char* kHighScore = "HIGHSCORE";                            // int, 0
inline constexpr const char* kCoins = "KORVO_COINS";                              // int, CoinManager::initialCoins
inline constexpr const char* kMusicPreference = "MusicPreference";                // int, 1 (0 = off)
inline constexpr const char* kSoundPreference = "SoundPreference";                // int, 1 (0 = off)
inline constexpr const char* kNextDailyRewardTime = "KORVO_NEXT_DAILY_REWARD_TIME";  // text, "" (due now)
inline constexpr const char* kCurrentCharacter = "KORVO_CURRENT_CHARACTER";       // int, 0
inline constexpr const char* kFirstTime = "firstTime";                            // int, 0 (1 = tutorial shown)
inline constexpr const char* kSignedIn = "GameServicesSignedIn";              // int, 0 (1 = signed in: done again at start)
inline constexpr const char* kReducedMotion = "ReducedMotion";                    // int, 0 (1 = no shake, blur, colour cycle)
// Per character: its name in upper case (int, 0; 1 = unlocked) and that name
// followed by kUpgradeSuffix (int, 1; read only).
inline constexpr const char* kUpgradeSuffix = "Upgrade";

}  // namespace Korvo::Keys
