#pragma once
// Sound recipes: small JSON documents turned into samples. The format:
//
//   {"volume": 0.6, "channels": 1, "length": 0.3 (optional, else where the last voice ends),
//    "voices": [{"wave": "sine|square|saw|triangle|noise", "freq": 660, "to": 990,
//                "sweep": "exp|linear", "sweepTime": 0.1, "start": 0, "duration": 0.05,
//                "envelope": {"attack": 0.005, "decay": 0.1, "sustain": 0.3, "release": 0.08},
//                "volume": 0.8, "duty": 0.5, "vibrato": {"rate": 6, "depth": 0.2},
//                "lowpass": 4000, "pan": 0, "seed": 1}],
//    "sequence": {"tempo": 110, "loop": true, "beats": 16,
//                 "tracks": [{"wave": "triangle", "volume": 0.3, "gate": 0.9, "envelope": {...},
//                             "notes": [["C4", 1], ["E4+G4", 0.5], ["-", 0.5]]}]}}
//
// Voices and sequence notes are mixed, scaled by "volume", and scaled down if needed so that
// no sample goes past -1 dB of full scale. A looping sequence is exactly its beats long and
// wraps release tails round to the start, so the loop has no seam.
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace zorbly {

AudioClipPtr SynthesizeRecipe(const Json& recipe, const std::string& name, std::string* error);
// The same, filled in `parts` time slices one after the other (0: as many as there are drawing
// threads for a long recipe, else 1). The samples do not depend on it; tests check that.
AudioClipPtr SynthesizeRecipeInParts(const Json& recipe, const std::string& name, std::string* error, int parts);
AudioClipPtr SynthesizeRecipeText(std::string_view text, const std::string& name, std::string* error = nullptr);
// "A4" = 440 Hz, "C#5", "Bb3", or a MIDI number as text; 0 for anything else.
double NoteFrequency(std::string_view note);

}  // namespace zorbly
