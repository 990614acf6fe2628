// The ids of Globbolino's resources, shared by the resource script and the game: every id number
// of the program is written here and nowhere else. The numbers are the ones the program has
// always had; the menu-bar data and the state file's texts depend on them.
#pragma once

// ----- the menu bar, its menu and the program's icon -----
#define IDR_MENU_BAR 12     // the menu bar's data: its menu, then the two drop-down buttons
#define IDI_GLOBBOLINO 21   // three bubbles
#define IDI_DESKTOP_WINDOW 22  // the same, as the desktop window's icon (64 x 64 with alpha)
#define IDR_MAIN_MENU 100   // the pop-ups of the Game and Info buttons
#define IDR_ACCELERATORS 30  // the keys of the commands: Undo and New game

// ----- commands -----
#define IDM_NEW_GAME 101
#define IDM_ABOUT 103
#define IDM_OPTIONS 104
#define IDM_UNDO 106        // the Undo button, which the program adds to the menu bar itself
#define IDM_STATISTICS 107
#define IDM_CLOSE 110       // closes the program; no menu entry issues it, Ctrl+Q does
#define IDM_GAME_MENU 112   // the menu-bar buttons that drop the pop-ups down
#define IDM_INFO_MENU 114

// ----- strings -----
#define IDS_GAME_MENU 113   // the labels of the menu-bar buttons
#define IDS_INFO_MENU 115
#define IDS_SCORE 119       // the header's label of the score
#define IDS_STYLE_STANDARD 120  // the names of the styles, in the order of the styles
#define IDS_STYLE_CONTINUOUS 121
#define IDS_STYLE_SHIFT 122
#define IDS_STYLE_BIG_SHIFT 123
#define IDS_COLOR_SET 124   // the built-in bubble sets, as the options list them
#define IDS_NEW_GAME_QUESTION 125
#define IDS_NEW_GAME_CAPTION 126
#define IDS_RESET_QUESTION 128
#define IDS_RESET_CAPTION 129
#define IDS_GREY_SET 130
#define IDS_SAVE_FAILED 140        // the message of a save that failed: its reason, its folder
#define IDS_SAVE_CAPTION 141
#define IDS_SAVE_DENIED 142        // the reasons
#define IDS_SAVE_DISK_FULL 143
#define IDS_SAVE_NO_FOLDER 144
#define IDS_SAVE_FOLDER_IN_WAY 145
#define IDS_SAVE_UNREAD 146
#define IDS_SAVE_DEVICE_ERROR 147

// ----- dialogs and their controls -----
#define IDC_STATIC (-1)     // the labels and pictures, which nothing asks for

// The result of a counted game without a new high score; the continuous styles' dialog has no
// bonus and total lines.
#define IDD_SCORE 1000
#define IDD_SCORE_CONTINUOUS 1007
#define IDC_SCORE_NEW_GAME 1001
#define IDC_SCORE_GAME 1002
#define IDC_SCORE_BONUS 1003
#define IDC_SCORE_TOTAL 1004
#define IDC_SCORE_AVERAGE 1005
#define IDC_SCORE_GAMES 1006

// The result of a counted game with a new high score.
#define IDD_HIGH_SCORE 1010
#define IDD_HIGH_SCORE_CONTINUOUS 1017
#define IDC_HIGH_SCORE_NEW_GAME 1011
#define IDC_HIGH_SCORE_GAME 1012
#define IDC_HIGH_SCORE_BONUS 1013
#define IDC_HIGH_SCORE_TOTAL 1014
#define IDC_HIGH_SCORE_AVERAGE 1015
#define IDC_HIGH_SCORE_GAMES 1016

// The result of a guest game.
#define IDD_GUEST 1080
#define IDC_GUEST_NEW_GAME 1081
#define IDC_GUEST_GAME 1082
#define IDC_GUEST_BONUS 1083
#define IDC_GUEST_TOTAL 1084

#define IDD_ABOUT 1020

#define IDD_OPTIONS 1040
#define IDC_SOUND 1041
#define IDC_CONFIRM_END 1043
#define IDC_GUEST_MODE 1044
#define IDC_STYLE 1046
#define IDC_DECIMALS 1047
#define IDC_BUBBLE_SET 1048
#define IDC_EXPLOSIONS 1049

// The statistics: games, average and high score of each style, a row a style in the order of
// the styles.
#define IDD_STATISTICS 1060
#define IDC_RESET 1061
#define IDC_STANDARD_GAMES 1062
#define IDC_STANDARD_AVERAGE 1063
#define IDC_STANDARD_HIGH_SCORE 1064
#define IDC_CONTINUOUS_GAMES 1065
#define IDC_CONTINUOUS_AVERAGE 1066
#define IDC_CONTINUOUS_HIGH_SCORE 1067
#define IDC_SHIFT_GAMES 1068
#define IDC_SHIFT_AVERAGE 1069
#define IDC_SHIFT_HIGH_SCORE 1070
#define IDC_BIG_SHIFT_GAMES 1071
#define IDC_BIG_SHIFT_AVERAGE 1072
#define IDC_BIG_SHIFT_HIGH_SCORE 1073

#ifndef RC_INVOKED
// The resources known by name. The script spells the names out; names are matched without
// regard to case.

// The bubble sets, the dialogs' headings and the emblem of the About dialog.
inline constexpr char16_t BUBBLESET_COLOR[] = u"BUBBLESET_COLOR";
inline constexpr char16_t BUBBLESET_GRAY[] = u"BUBBLESET_GRAY";
inline constexpr char16_t BMP_GAME_OVER[] = u"BMP_GAME_OVER";
inline constexpr char16_t BMP_HIGH_SCORE[] = u"BMP_HIGH_SCORE";
inline constexpr char16_t BMP_OPTIONS[] = u"BMP_OPTIONS";
inline constexpr char16_t BMP_STATS[] = u"BMP_STATS";
inline constexpr char16_t BMP_ABOUT[] = u"BMP_ABOUT";

// The sounds of the game's events, of type "WAVE"; the game asks for them in small letters.
inline constexpr char16_t WAV_POP[] = u"wav_pop";
inline constexpr char16_t WAV_WOOPOP[] = u"wav_woopop";
inline constexpr char16_t WAV_END[] = u"wav_end";
inline constexpr char16_t WAV_HIGHSCORE[] = u"wav_highscore";
inline constexpr char16_t WAV_UNDO[] = u"wav_undo";
#endif
