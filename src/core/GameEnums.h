#pragma once
// Enumerations shared by every part of the game. Their value names are stored in the profile
// and sent to analytics as text (ToString / TryParseEnum), so they must never be renamed.
#include "platform/scene/Reflection.h"

namespace zorbly {

// The ball controller of a game.
ZORBLY_ENUM(PlayerType, Default01, Default02, Default03, TimePlayer, LimitPlayer, ThreePointLimit, WallToWall,
            HoldPlayer, FlappyPlayer)

// Orientation of a course.
ZORBLY_ENUM(World, Normal, Reverse, None)

ZORBLY_ENUM(PlayerVisuals, OneBall)

// Skin identifiers: Ch<n> has the value n + 1.
ZORBLY_ENUM(PlayerSkins, Default, VIP, Ch1, Ch2, Ch3, Ch4, Ch5, Ch6, Ch7, Ch8, Ch9, Ch10, Ch11, Ch12, Ch13, Ch14, Ch15, Ch16, Ch17, Ch18, Ch19, Ch20, Ch21, Ch22, Ch23, Ch24, Ch25, Ch26, Ch27, Ch28, Ch29, Ch30, Ch31, Ch32, Ch33, Ch34, Ch35, Ch36, Ch37, Ch38, Ch39, Ch40, Ch41, Ch42, Ch43, Ch44, Ch45, Ch46, Ch47, Ch48, Ch49, Ch50, Ch51)

// Index of a page in the page manager's page list.
ZORBLY_ENUM(MenuPages, MainPage, InGamePage, LevelSelectorPage, GamemodsPage, ModLevelSelector, CharacterSelectPage,
            GameOverPage, WinPage, AboutUsPage, GiftPage, WinAPrizePage, CreditPage, CreditModePage, WebPage,
            TutorialPage, LoadingScreen, INVALID_PAGE)

// Leaderboards of the games service.
ZORBLY_ENUM(LdbIds, Main, LongShot, WallToWall, TimeLimit)

inline constexpr int kPlayerTypeCount = 9;
inline constexpr int kPageCount = 16;  // real pages: MainPage .. LoadingScreen

}  // namespace zorbly
