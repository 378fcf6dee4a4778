// Sound synthesis: effects described by recipes (voices of simple waves and filtered noise with
// pitch glides and envelopes), mixed, normalised and written as 16-bit mono PCM WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace assettool {

struct Sound {
    std::string path;              // resource path, without extension
    std::vector<int16_t> samples;  // mono
    int rate = 44100;
};

// Every sound of the recipes; on a bad recipe, nothing, with `error` naming it.
std::vector<Sound> SynthesiseAll(const nlohmann::json& recipes, std::string* error);

// The bytes of a RIFF WAVE file of 16-bit mono PCM.
std::string WavBytes(const Sound& sound);

}  // namespace assettool
