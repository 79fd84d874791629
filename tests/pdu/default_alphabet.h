#pragma once
// The GSM 7-bit default alphabet typed out in code order, 16 codes a line,
// from the table of 3GPP TS 23.038: every code but 27, the escape to the
// extension table, which has no character of its own.
inline constexpr char kDefaultAlphabet[] =
    "@£$¥èéùìòÇ\nØø\rÅå"    // 0x00
    "Δ_ΦΓΛΩΠΨΣΘΞÆæßÉ"       // 0x10, no 0x1B
    " !\"#¤%&'()*+,-./"     // 0x20
    "0123456789:;<=>?"      // 0x30
    "¡ABCDEFGHIJKLMNO"      // 0x40
    "PQRSTUVWXYZÄÖÑÜ§"      // 0x50
    "¿abcdefghijklmno"      // 0x60
    "pqrstuvwxyzäöñüà";     // 0x70
