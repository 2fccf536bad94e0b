// SPDX-License-Identifier: MIT
#include "adapters/browser/page_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitals {

namespace {

// Checks the two decisions made for a key pressed in the browser page: translatePageKey() gives
// the keystroke a PC would store, and pageKeyUse() tells whether the program takes the key, the
// browser keeps it or it is ignored. Both work from a key code and its modifiers alone, so each is
// tested by a table of presses put together with the small helpers below. The tables belong
// together: a key can have a keystroke in the first and still be left to the browser in the
// second, as Ctrl+C is.
struct PageKeyCase {
  std::string name;
  PageKeyPress press;
  // Without a value when the key stores nothing.
  std::optional<PcKeystroke> expected;
};

// The code names the key's place on the keyboard, not the character it types, so a letter's case
// comes from the modifiers.
PageKeyPress pressOf(std::string code) { return PageKeyPress{std::move(code), {}}; }
// The pointer to member picks the flag to set. The press is taken by value and returned, and flags
// already set are kept, so calls can be nested: withShift(withCapsLock(pressOf("KeyQ"))) has both.
PageKeyPress withModifier(PageKeyPress press, bool KeyModifiers::*modifier) {
  press.modifiers.*modifier = true;
  return press;
}
PageKeyPress withShift(PageKeyPress press) { return withModifier(std::move(press), &KeyModifiers::shift); }
PageKeyPress withCtrl(PageKeyPress press) { return withModifier(std::move(press), &KeyModifiers::ctrl); }
PageKeyPress withAlt(PageKeyPress press) { return withModifier(std::move(press), &KeyModifiers::alt); }
PageKeyPress withCapsLock(PageKeyPress press) { return withModifier(std::move(press), &KeyModifiers::capsLock); }
PageKeyPress withNumLock(PageKeyPress press) { return withModifier(std::move(press), &KeyModifiers::numLock); }

class PageKeys : public testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, StoreWhatThePcBiosStores) { EXPECT_EQ(translatePageKey(GetParam().press), GetParam().expected); }

// Not the same as PcKeystroke{0x00, 0x00}, which is a real keystroke: the one Ctrl+Break stores.
constexpr std::optional<PcKeystroke> kNothing = std::nullopt;

// Shift reverses a lock: with Caps Lock it gives 'q' again, and with Num Lock it turns keypad 8
// back into the cursor key. Alt wins over Ctrl and stores 00h as the character. Ctrl with a letter
// keeps the low five bits, so C (43h) becomes 03h. The grey arrow and the keypad's differ in the
// first byte, E0h against 00h, while the keypad's Enter and slash have E0h as their scan code.
// Keypad digits with Alt store nothing, since on a PC they enter a character by its number.
INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    testing::Values(PageKeyCase{"LetterA", pressOf("KeyA"), PcKeystroke{'a', 0x1E}},
                    PageKeyCase{"ShiftZ", withShift(pressOf("KeyZ")), PcKeystroke{'Z', 0x2C}},
                    PageKeyCase{"CapsLockQ", withCapsLock(pressOf("KeyQ")), PcKeystroke{'Q', 0x10}},
                    PageKeyCase{"CapsLockShiftQ", withShift(withCapsLock(pressOf("KeyQ"))), PcKeystroke{'q', 0x10}},
                    PageKeyCase{"CtrlC", withCtrl(pressOf("KeyC")), PcKeystroke{0x03, 0x2E}},
                    PageKeyCase{"AltX", withAlt(pressOf("KeyX")), PcKeystroke{0x00, 0x2D}},
                    PageKeyCase{"AltCtrlXTakesAlt", withCtrl(withAlt(pressOf("KeyX"))), PcKeystroke{0x00, 0x2D}},
                    PageKeyCase{"Enter", pressOf("Enter"), PcKeystroke{0x0D, 0x1C}},
                    PageKeyCase{"AltEnter", withAlt(pressOf("Enter")), PcKeystroke{0x00, 0x1C}},
                    PageKeyCase{"ShiftTab", withShift(pressOf("Tab")), PcKeystroke{0x00, 0x0F}},
                    PageKeyCase{"Ctrl2", withCtrl(pressOf("Digit2")), PcKeystroke{0x00, 0x03}},
                    PageKeyCase{"Ctrl1StoresNothing", withCtrl(pressOf("Digit1")), kNothing},
                    PageKeyCase{"F1", pressOf("F1"), PcKeystroke{0x00, 0x3B}},
                    PageKeyCase{"ShiftF12", withShift(pressOf("F12")), PcKeystroke{0x00, 0x88}},
                    PageKeyCase{"GreyArrowUp", pressOf("ArrowUp"), PcKeystroke{0xE0, 0x48}},
                    PageKeyCase{"AltDelete", withAlt(pressOf("Delete")), PcKeystroke{0x00, 0xA3}},
                    PageKeyCase{"Keypad8AsCursorKey", pressOf("Numpad8"), PcKeystroke{0x00, 0x48}},
                    PageKeyCase{"Keypad8WithNumLock", withNumLock(pressOf("Numpad8")), PcKeystroke{'8', 0x48}},
                    PageKeyCase{"Keypad8ShiftAgainstNumLock", withShift(withNumLock(pressOf("Numpad8"))),
                                PcKeystroke{0x00, 0x48}},
                    PageKeyCase{"Keypad5AsCursorKeyStoresNothing", pressOf("Numpad5"), kNothing},
                    PageKeyCase{"AltKeypad1StoresNothing", withAlt(withNumLock(pressOf("Numpad1"))), kNothing},
                    PageKeyCase{"KeypadEnter", pressOf("NumpadEnter"), PcKeystroke{0x0D, 0xE0}},
                    PageKeyCase{"KeypadSlash", pressOf("NumpadDivide"), PcKeystroke{'/', 0xE0}},
                    PageKeyCase{"CtrlBreak", withCtrl(pressOf("Pause")), PcKeystroke{0x00, 0x00}},
                    PageKeyCase{"PauseAloneStoresNothing", pressOf("Pause"), kNothing},
                    PageKeyCase{"ShiftAloneStoresNothing", withShift(pressOf("ShiftLeft")), kNothing},
                    PageKeyCase{"IsoBackslashKey", pressOf("IntlBackslash"), PcKeystroke{'\\', 0x56}},
                    PageKeyCase{"ShiftIsoBackslashKey", withShift(pressOf("IntlBackslash")), PcKeystroke{'|', 0x56}},
                    PageKeyCase{"CtrlIsoBackslashKey", withCtrl(pressOf("IntlBackslash")), PcKeystroke{0x1C, 0x56}},
                    PageKeyCase{"JapaneseRoKey", pressOf("IntlRo"), PcKeystroke{'\\', 0x73}},
                    PageKeyCase{"ShiftJapaneseRoKey", withShift(pressOf("IntlRo")), PcKeystroke{'_', 0x73}},
                    PageKeyCase{"JapaneseYenKey", pressOf("IntlYen"), PcKeystroke{'\\', 0x7D}},
                    // Alt+Ro would store 00h 73h, which the program reads as Ctrl+Left.
                    PageKeyCase{"AltJapaneseRoStoresNothing", withAlt(pressOf("IntlRo")), kNothing},
                    PageKeyCase{"KeyOutsideThePcKeyboard", pressOf("Lang1"), kNothing},
                    PageKeyCase{"NotALetterCode", pressOf("Key1"), kNothing}),
    [](const testing::TestParamInfo<PageKeyCase>& param) { return param.param.name; });

struct KeyUseCase {
  std::string name;
  PageKeyPress press;
  // Taken by the program, left to the browser, or ignored by the program.
  PageKeyUse expected;
};

class PageKeyUses : public testing::TestWithParam<KeyUseCase> {};

TEST_P(PageKeyUses, LeaveTheBrowserItsKeysAndCancelOnlyWhatTheProgramTakes) {
  EXPECT_EQ(pageKeyUse(GetParam().press), GetParam().expected);
}

// Having a keystroke is not enough to be taken. Ctrl with a letter is left to the browser, but
// Ctrl+Alt is how AltGr arrives and must go on typing characters. Alt+Enter has a keystroke in the
// table above and is ignored all the same, whereas Ctrl+Enter is taken. Modifiers can also change
// the owner of a key: F4 alone is the program's, with Alt it closes the window. F5 and F12 stay
// the browser's with the modifiers tried here too.
INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeyUses,
    testing::Values(KeyUseCase{"Letter", pressOf("KeyX"), PageKeyUse::kTaken},
                    KeyUseCase{"Space", pressOf("Space"), PageKeyUse::kTaken},
                    KeyUseCase{"Escape", pressOf("Escape"), PageKeyUse::kTaken},
                    KeyUseCase{"F2", pressOf("F2"), PageKeyUse::kTaken},
                    KeyUseCase{"ArrowDownScrollsNothing", pressOf("ArrowDown"), PageKeyUse::kTaken},
                    KeyUseCase{"KeypadEnterIsACharacter", pressOf("NumpadEnter"), PageKeyUse::kTaken},
                    KeyUseCase{"IsoBackslashKey", pressOf("IntlBackslash"), PageKeyUse::kTaken},
                    KeyUseCase{"CtrlBreakEndsTheWait", withCtrl(pressOf("Pause")), PageKeyUse::kTaken},
                    KeyUseCase{"AltGrIsCtrlAltNotAShortcut", withCtrl(withAlt(pressOf("KeyQ"))), PageKeyUse::kTaken},
                    KeyUseCase{"CtrlEnter", withCtrl(pressOf("Enter")), PageKeyUse::kTaken},
                    KeyUseCase{"Reload", pressOf("F5"), PageKeyUse::kBrowsers},
                    KeyUseCase{"ReloadWithoutTheCache", withCtrl(pressOf("F5")), PageKeyUse::kBrowsers},
                    KeyUseCase{"CtrlR", withCtrl(pressOf("KeyR")), PageKeyUse::kBrowsers},
                    KeyUseCase{"CtrlShiftR", withShift(withCtrl(pressOf("KeyR"))), PageKeyUse::kBrowsers},
                    KeyUseCase{"AddressBar", withCtrl(pressOf("KeyL")), PageKeyUse::kBrowsers},
                    KeyUseCase{"CopyCtrlC", withCtrl(pressOf("KeyC")), PageKeyUse::kBrowsers},
                    KeyUseCase{"FullScreen", pressOf("F11"), PageKeyUse::kBrowsers},
                    KeyUseCase{"DeveloperTools", pressOf("F12"), PageKeyUse::kBrowsers},
                    KeyUseCase{"ShiftF12", withShift(pressOf("F12")), PageKeyUse::kBrowsers},
                    KeyUseCase{"Focus", pressOf("Tab"), PageKeyUse::kBrowsers},
                    KeyUseCase{"FocusBack", withShift(pressOf("Tab")), PageKeyUse::kBrowsers},
                    KeyUseCase{"ZoomIn", withCtrl(pressOf("Equal")), PageKeyUse::kBrowsers},
                    KeyUseCase{"NextTab", withCtrl(pressOf("PageDown")), PageKeyUse::kBrowsers},
                    KeyUseCase{"Back", withAlt(pressOf("ArrowLeft")), PageKeyUse::kBrowsers},
                    KeyUseCase{"CloseTheWindow", withAlt(pressOf("F4")), PageKeyUse::kBrowsers},
                    KeyUseCase{"F4AloneIsTheProgramsKey", pressOf("F4"), PageKeyUse::kTaken},
                    KeyUseCase{"AltLetterOtherThanTheMenus", withAlt(pressOf("KeyX")), PageKeyUse::kTaken},
                    KeyUseCase{"AltEnterIsNotRecognised", withAlt(pressOf("Enter")), PageKeyUse::kIgnored},
                    KeyUseCase{"CtrlUpIsNotRecognised", withCtrl(pressOf("ArrowUp")), PageKeyUse::kIgnored},
                    KeyUseCase{"PauseAloneStoresNothing", pressOf("Pause"), PageKeyUse::kIgnored},
                    KeyUseCase{"Keypad5AsCursorKey", pressOf("Numpad5"), PageKeyUse::kIgnored},
                    KeyUseCase{"ShiftAlone", withShift(pressOf("ShiftLeft")), PageKeyUse::kIgnored},
                    KeyUseCase{"NotOnThePcKeyboard", pressOf("AudioVolumeUp"), PageKeyUse::kIgnored}),
    [](const testing::TestParamInfo<KeyUseCase>& param) { return param.param.name; });

}  // namespace

}  // namespace orbitals
