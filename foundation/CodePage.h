// The byte pairing of the code page helpers (Win1251ToDos866, Dos866ToWin1251) one
// byte at a time, and the letter case of text that came from code page 866.
//
// The pairing is a bijection of the 256 byte values. 866 bytes and their 1251 bytes:
//   0x00-0x7F            unchanged (ASCII and control codes)
//   0x80-0xAF            0xC0-0xEF   А..Я, а..п
//   0xE0-0xEF            0xF0-0xFF   р..я
//   0xF0 0xF1            0xA8 0xB8   Ё ё
//   0xF2-0xF7            0xAA 0xBA 0xAF 0xBF 0xA1 0xA2   Є є Ї ї Ў ў
//   0xF8 0xFA 0xFC 0xFD 0xFF   0xB0 0xB7 0xB9 0xA4 0xA0   ° · № ¤ no-break space
//   the other 51 (0xB0-0xDF, 0xF9, 0xFB, 0xFE: box drawing, ∙ √ ■), in ascending
//   order, onto the 1251 bytes no 866 character has, in ascending order (0x80, 0x81,
//   ..., 0xBE): 0xB0 "░" is 0x80, 0xB9 "╣" is 0x89, 0xC4 "─" is 0x94 and 0xFE "■" is 0xBE.
#pragma once

#include <string>

#include "foundation/ByteTable.h"

unsigned char Win1251ToDos866Char(unsigned char c);
unsigned char Dos866ToWin1251Char(unsigned char c);

// The pairing as tables indexed by the byte to convert, for loops over many bytes.
// Both leave 0x00-0x7F as they are, so a run of ASCII bytes may be copied whole.
const TByteTable& Win1251ToDos866Table();
const TByteTable& Dos866ToWin1251Table();

// Letter case of 1251 bytes that Dos866ToWin1251 made from 866 text: only letters
// that 866 has change case (a-z, А-я, Ё, Є, Ї, Ў); bytes that stand for 866's box
// drawing and signs keep their value, although as 1251 characters some are letters
// (0x80 "Ђ" is "░"), so that case-insensitive comparison never takes one of those
// signs for another.
std::string Dos866TextUpperCase(const std::string& text);
unsigned char Dos866TextUpperChar(unsigned char c);
std::string Dos866TextLowerCase(const std::string& text);
unsigned char Dos866TextLowerChar(unsigned char c);
