// Problem lines: what the program says on stderr when something fails, each on one line and
// safe for a terminal, whatever bytes the names in it (a file name, an argument) hold.
#pragma once

#include <string>

// The text on one line: a newline, a tab or another control character (C0, DEL, or C1 as
// UTF-8) shows as \n, \t or \xHH, and so does each byte that is not part of valid UTF-8.
std::string OneLine(const std::string& text);

// "bowaluret: " and the message on one line (OneLine), on stderr; while quiet, the message is
// kept instead, for QuietProblem.
void PrintProblem(const std::string& message);

// A run of the show that only looks ahead for the real run (its outline) says nothing: the real
// run says the same where it comes to it. Quiet also forgets the message kept last.
void SetQuiet(bool quiet);
// The last message PrintProblem kept while quiet; empty for none.
const std::string& QuietProblem();
