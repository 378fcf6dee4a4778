// Oscillators, envelopes and the WAV writer.
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace assettool {

using nlohmann::json;

namespace {

// Turns sound recipes into samples and samples into WAV bytes. SynthesiseAll reads each voice of a
// sound with ReadVoice, lets Render add it to a shared mix of doubles, and scales the finished mix
// to 16 bits once all voices are in, because the peak is not known earlier. WavBytes then puts a
// header before the samples. Noise is seeded by the voice's number, so a recipe gives the same
// sound on each run.
constexpr double kTau = 6.283185307179586;

struct Voice {
    std::string wave = "sine";  // sine, triangle, square, saw, noise
    double f0 = 440, f1 = 440;  // pitch glide (exponential) over the voice's length
    double start = 0, length = 0.1;
    double attack = 0.003;  // seconds to full level
    double decay = 0.1;     // time constant of the fall after the attack
    double volume = 1;
    double lowpass0 = 0, lowpass1 = 0;         // cut-off glide in Hz (0: none)
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, fraction of the pitch
};

// A single number sets both ends, which makes the glide constant. On a false return a and b keep
// their values.
bool Pair(const json& v, double& a, double& b) {
    if (v.is_number()) {
        a = b = v.get<double>();
        return true;
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        a = v[0].get<double>();
        b = v[1].get<double>();
        return true;
    }
    return false;
}

// Keys that are missing keep the value already in v, so the defaults of Voice apply.
bool ReadVoice(const json& j, Voice& v, std::string& why) {
    v.wave = j.value("wave", v.wave);
    if (v.wave != "sine" && v.wave != "triangle" && v.wave != "square" && v.wave != "saw" &&
        v.wave != "noise") {
        why = "unknown wave '" + v.wave + "'";
        return false;
    }
    if (j.contains("freq") && !Pair(j["freq"], v.f0, v.f1)) {
        why = "'freq' must be a number or [from, to]";
        return false;
    }
    if (j.contains("lowpass") && !Pair(j["lowpass"], v.lowpass0, v.lowpass1)) {
        why = "'lowpass' must be a number or [from, to]";
        return false;
    }
    v.start = j.value("start", v.start);
    v.length = j.value("length", v.length);
    v.attack = j.value("attack", v.attack);
    v.decay = j.value("decay", v.decay);
    v.volume = j.value("volume", v.volume);
    v.vibratoRate = j.value("vibratoRate", v.vibratoRate);
    v.vibratoDepth = j.value("vibratoDepth", v.vibratoDepth);
    // Render divides by length, f0 and decay and raises f1 / f0 to a power, so these must be above
    // zero. An attack of 0 is allowed: the rising branch is then not reached.
    if (v.length <= 0 || v.length > 5 || v.start < 0 || v.f0 <= 0 || v.f1 <= 0 || v.attack < 0 ||
        v.decay <= 0) {
        why = "lengths, pitches and the decay must be positive (and a voice at most 5 s long)";
        return false;
    }
    return true;
}

// Adds to what is already in the mix, so voices may overlap, and only ever lengthens it. At 44100,
// a start of 0.5 s and a length of 0.1 s fill samples 22050 to 26459.
void Render(const Voice& v, int rate, uint32_t seed, std::vector<double>& mix) {
    const auto first = static_cast<size_t>(v.start * rate);
    const auto count = static_cast<size_t>(v.length * rate);
    if (mix.size() < first + count) mix.resize(first + count, 0.0);
    double phase = 0, lp = 0;
    uint32_t noise = seed * 747796405u + 2891336453u;
    // The last 6 ms fade to silence, or the last quarter for voices shorter than 24 ms.
    const double fadeOut = std::min(0.006, v.length / 4);  // no click at the end
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / v.length;
        // Equal times cover equal pitch ratios: from 880 to 440 Hz the midpoint is about 622 Hz,
        // not 660.
        double f = v.f0 * std::pow(v.f1 / v.f0, u);
        if (v.vibratoRate > 0) f *= 1 + v.vibratoDepth * std::sin(kTau * v.vibratoRate * t);
        // Summing the steps keeps the wave continuous while the pitch moves. The wrap keeps phase
        // from 0 to below 1, the range the wave formulas expect.
        phase += f / rate;
        phase -= std::floor(phase);
        double s = 0;
        if (v.wave == "sine")
            s = std::sin(kTau * phase);
        else if (v.wave == "triangle")
            s = 4 * std::abs(phase - 0.5) - 1;
        else if (v.wave == "square")
            s = phase < 0.5 ? 0.8 : -0.8;
        else if (v.wave == "saw")
            s = 2 * phase - 1;
        else {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Maps the 32-bit state to the range from -1 to 1.
            s = static_cast<double>(noise) / 2147483648.0 - 1;
        }
        if (v.lowpass0 > 0) {
            const double cut = v.lowpass0 * std::pow(v.lowpass1 / v.lowpass0, u);
            // Share of the gap to the input that the filter closes per sample; a 1000 Hz cut-off
            // at 44100 gives about 0.13. lp must carry over between samples.
            const double a = 1 - std::exp(-kTau * cut / rate);
            lp += a * (s - lp);
            s = lp;
        }
        // Rises in a straight line to 1, then falls to about 37 % after each `decay` seconds.
        double env = t < v.attack ? t / v.attack : std::exp(-(t - v.attack) / v.decay);
        const double left = v.length - t;
        if (left < fadeOut) env *= left / fadeOut;
        mix[first + i] += s * env * v.volume;
    }
}

}  // namespace

std::vector<Sound> SynthesiseAll(const json& recipes, std::string* error) {
    std::vector<Sound> out;
    const int rate = recipes.value("rate", 44100);
    if (rate < 8000 || rate > 96000) {
        if (error) *error = "sounds: 'rate' must be 8000 to 96000";
        return {};
    }
    for (const json& r : recipes.value("sounds", json::array())) {
        Sound snd;
        snd.path = r.value("path", "");
        snd.rate = rate;
        const std::string where = "sound '" + snd.path + "'";
        bool safe = !snd.path.empty() && snd.path.front() != '/';
        for (auto& part : std::filesystem::path(snd.path))
            if (part == ".." || part == ".") safe = false;
        if (!safe) {
            if (error) *error = "sound entry with a bad resource path: '" + snd.path + "'";
            return {};
        }
        std::vector<double> mix;
        // Also the voice's number in error messages, hence the start at 1.
        uint32_t seed = 1;
        for (const json& vj : r.value("voices", json::array())) {
            Voice v;
            std::string why;
            if (!ReadVoice(vj, v, why)) {
                if (error) *error = where + ", voice " + std::to_string(seed) + ": " + why;
                return {};
            }
            Render(v, rate, seed++, mix);
        }
        // Also reached when the voices are too short to fill a single sample.
        if (mix.empty()) {
            if (error) *error = where + ": no voices";
            return {};
        }
        // Normalise the peak so every effect sits at the same level, then apply its gain.
        double peak = 0;
        for (double s : mix) peak = std::max(peak, std::abs(s));
        // A peak of 2.5 with gain 0.8 gives a factor of 0.32. The lower bound avoids a division by
        // zero for a silent mix.
        const double gain = r.value("gain", 0.8) / std::max(peak, 1e-9);
        snd.samples.reserve(mix.size());
        // Gains above 1 are clipped here, which keeps the result within 16 bits.
        for (double s : mix)
            snd.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(s * gain, -1.0, 1.0) * 32767)));
        out.push_back(std::move(snd));
    }
    return out;
}

std::string WavBytes(const Sound& s) {
    std::string b;
    // Bytes are put out lowest first by hand, as WAV requires, whatever the machine's own order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    const auto data = static_cast<uint32_t>(s.samples.size() * 2);
    b += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the header's 44 minus 8, plus the samples.
    // 4410 samples give 8820 bytes of data and a size of 8856.
    u32(36 + data);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(s.rate));
    // Bytes per second, then bytes per sample frame and bits per sample; all three follow from
    // 16-bit mono and must change together.
    u32(static_cast<uint32_t>(s.rate) * 2);
    u16(2);
    u16(16);
    b += "data";
    u32(data);
    for (int16_t v : s.samples) u16(static_cast<uint16_t>(v));
    return b;
}

}  // namespace assettool
