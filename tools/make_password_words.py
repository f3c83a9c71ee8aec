#!/usr/bin/env python3
"""Writes src/sources/password_words_data.cpp, the word list the passphrases draw from, and
src/sources/password_words_NOTICE.txt, the licence of the list it is made from.

The source is Debian's wamerican-small package (SCOWL size 35, the common American English words;
apt-get install wamerican-small). Kept: words of 3 to 7 lower-case ASCII letters (so no proper
nouns, no possessives, no accents); dropped: inflected forms whose stem is in the list too
("stops", "stopped", "stopping" go, "stop" stays), and words that are offensive, crude or grim in
a password someone may have to read out or type in front of others.

Usage: tools/make_password_words.py [WORDS_FILE [COPYRIGHT_FILE]]
"""
import pathlib
import re
import sys

WORDS = "/usr/share/dict/american-english-small"
COPYRIGHT = "/usr/share/doc/wamerican-small/copyright"

DROPPED = set("""
abort addict anal anus ass bastard bitch bloody bomb bondage bosom breast bum butt buttock chink
cocaine cock coke condom corpse cretin cripple crap crotch damn drunk dumb dwarf erotic excrete fat
faggot feces fetish fetus genital gay groin grope gun harem harlot hate hell heroin horny hump idiot
incest insane jerk junkie kinky lewd lunatic lust lynch midget moron murder naked nipple nude obscene
opium orgasm pansy penis pervert prick puke pussy queer racist rape rapist rectum retard rifle semen
sex sexy sissy slave sleazy slut smut sodomy spank sperm stab stupid suicide terror tit tramp ugly
urine vagina virgin vomit whip whore
""".split())

# (suffix, what replaces it) for forms made from a stem that is in the list.
RULES = [("s", ""), ("es", ""), ("ed", ""), ("ed", "e"), ("ing", ""), ("ing", "e"), ("ies", "y"),
         ("ied", "y"), ("ier", "y"), ("iest", "y"), ("ily", "y"), ("er", ""), ("est", ""), ("ly", ""),
         ("er", "e"), ("est", "e"), ("ness", ""), ("ful", ""), ("less", "")]


def inflected(word, known):
    for suffix, stem_end in RULES:
        if word.endswith(suffix) and len(word) > len(suffix) + 2:
            stem = word[: -len(suffix)] + stem_end
            if stem != word and stem in known:
                return True
    for suffix in ("ed", "ing", "er", "est"):  # a doubled last consonant: stopped, running, bigger
        stem = word[: -len(suffix)] if word.endswith(suffix) else ""
        if len(stem) >= 3 and stem[-1] == stem[-2] and stem[:-1] in known:
            return True
    return False


def main():
    words_file = sys.argv[1] if len(sys.argv) > 1 else WORDS
    copyright_file = sys.argv[2] if len(sys.argv) > 2 else COPYRIGHT
    candidates = [w for w in pathlib.Path(words_file).read_text().split() if re.fullmatch(r"[a-z]{3,7}", w)]
    known = set(candidates)
    words = sorted({w for w in candidates if w not in DROPPED and not inflected(w, known)})
    assert len(words) >= 4096, len(words)

    root = pathlib.Path(__file__).resolve().parent.parent / "src" / "sources"
    lines = [
        "// The passphrase word list: %d common English words of 3 to 7 lower-case letters, made by" % len(words),
        "// tools/make_password_words.py from Debian's wamerican-small word list (SCOWL size 35).",
        "// Generated: edit the script, not this file.",
        "//",
        "// The word list is Copyright 2000-2011 by Kevin Atkinson and the other authors named in",
        "// password_words_NOTICE.txt beside this file, used under the permission given there:",
        "//   Permission to use, copy, modify, distribute and sell these word lists, the associated",
        "//   scripts, the output created from the scripts, and its documentation for any purpose is",
        "//   hereby granted without fee, provided that the above copyright notice appears in all",
        "//   copies and that both that copyright notice and this permission notice appear in",
        "//   supporting documentation. Kevin Atkinson makes no representations about the",
        "//   suitability of this array for any purpose. It is provided \"as is\" without express or",
        "//   implied warranty.",
        '#include "sources/password_words.h"',
        "",
        "namespace {",
        "",
        "constexpr std::u16string_view kWords[] = {",
    ]
    for i in range(0, len(words), 10):
        lines.append("    " + " ".join('u"%s",' % w for w in words[i:i + 10]))
    lines += [
        "};",
        "static_assert(sizeof kWords / sizeof kWords[0] >= 4096);",
        "",
        "}  // namespace",
        "",
        "std::span<const std::u16string_view> password_words() { return kWords; }",
        "",
    ]
    (root / "password_words_data.cpp").write_text("\n".join(lines))
    notice = ("The passphrase word list in password_words_data.cpp is made from Debian's wamerican-small\n"
              "package. Its copyright file follows, whole.\n\n" + pathlib.Path(copyright_file).read_text())
    (root / "password_words_NOTICE.txt").write_text(notice)
    print("%d words" % len(words))


if __name__ == "__main__":
    main()
