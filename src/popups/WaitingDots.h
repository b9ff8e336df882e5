#pragma once
// The text of a button that waits: the word and one, two or three dots, by a counter that goes
// up once a second from 1 ("Loading.", "Loading..", "Loading...", "Loading." ...).
#include <string>

namespace zorbly {

inline std::string WaitingDots(const char* word, int counter) {
  const int step = counter % 3;
  return std::string(word) + (step == 1 ? "." : step == 2 ? ".." : "...");
}

}  // namespace zorbly
