"""Every sound the game plays, synthesised from fixed seeds, and the spoken
names, said by espeak-ng. All go through one loudness step and soft fades, so
nothing clicks and nothing is much louder than the rest."""

import os
import random
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
TARGET_RMS = 0.16
PEAK_LIMIT = 0.89


def seconds(n):
    return np.arange(int(n * RATE)) / RATE


def envelope(t, attack, decay):
    """Quick linear rise then exponential fall, so notes start softly and ring out."""
    return np.minimum(t / attack, 1.0) * np.exp(-np.maximum(t - attack, 0) / decay)


def sweep(t, f0, f1, length):
    """A sine whose pitch glides from f0 to f1 over length seconds."""
    f = f0 + (f1 - f0) * np.minimum(t / length, 1.0)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE)


def bell(t, freq, decay):
    return (np.sin(2 * np.pi * freq * t) + 0.35 * np.sin(2 * np.pi * freq * 2.76 * t) * np.exp(-t / (decay * 0.3))
            + 0.15 * np.sin(2 * np.pi * freq * 5.4 * t) * np.exp(-t / (decay * 0.15))) * envelope(t, 0.002, decay)


def place(out, sound, start):
    i = int(start * RATE)
    end = min(len(out), i + len(sound))
    out[i:end] += sound[:end - i]


def bandpass_kernel(low, high, taps=121):
    n = np.arange(taps) - (taps - 1) / 2
    def lowpass(fc):
        return 2 * fc / RATE * np.sinc(2 * fc / RATE * n)
    return (lowpass(high) - lowpass(low)) * np.hamming(taps)


def finish(signal, rms_target=TARGET_RMS, fade_in=0.004, fade_out=0.03):
    """Fade both ends to silence, then set the loudness without letting peaks clip."""
    signal = np.array(signal, dtype=np.float64)
    n_in = max(1, int(fade_in * RATE))
    n_out = max(1, int(fade_out * RATE))
    signal[:n_in] *= np.linspace(0, 1, n_in)
    signal[-n_out:] *= np.linspace(1, 0, n_out)
    rms = np.sqrt(np.mean(signal ** 2))
    peak = np.max(np.abs(signal))
    gain = min(rms_target / rms, PEAK_LIMIT / peak)
    return signal * gain


# --- the sounds -------------------------------------------------------------

def button_click():
    t = seconds(0.09)
    return sweep(t, 1100, 520, 0.05) * envelope(t, 0.002, 0.022)


def wrong_drop():
    """A soft cartoon "boing": a wobbling glide down and back up."""
    t = seconds(0.5)
    wobble = 1 + 0.12 * np.sin(2 * np.pi * 11 * t) * np.exp(-t / 0.25)
    glide = np.where(t < 0.22, 420 - 200 * t / 0.22, 220 + 90 * (t - 0.22) / 0.28)
    f = glide * wobble
    tone = np.sin(2 * np.pi * np.cumsum(f) / RATE)
    tone += 0.3 * np.sin(2 * np.pi * 2 * np.cumsum(f) / RATE)
    return tone * envelope(t, 0.01, 0.22)


def match_chime():
    t = seconds(0.6)
    out = 0.6 * sweep(t, 500, 1400, 0.04) * envelope(t, 0.002, 0.03)
    place(out, bell(seconds(0.55), 1568.0, 0.18), 0.03)
    place(out, 0.8 * bell(seconds(0.5), 2093.0, 0.16), 0.09)
    return out


def pop_in():
    t = seconds(0.2)
    return sweep(t, 280, 760, 0.08) * envelope(t, 0.004, 0.05)


def pick_up():
    out = np.zeros(int(0.16 * RATE))
    for k, f in enumerate((660.0, 990.0)):
        t = seconds(0.08)
        place(out, np.sin(2 * np.pi * f * t) * envelope(t, 0.002, 0.03), k * 0.055)
    return out


def star_sparkle():
    rng = random.Random("star")
    out = np.zeros(int(0.9 * RATE))
    notes = [1760.0, 2093.0, 2349.0, 2637.0, 3136.0, 3520.0]
    for k, f in enumerate(notes):
        place(out, 0.7 * bell(seconds(0.45), f * rng.uniform(0.998, 1.002), 0.12), 0.045 * k)
    return out


def applause(seed):
    """Claps from many hands: short band-passed noise bursts, swelling and
    fading, with a soft breath of crowd noise under them."""
    rng = np.random.default_rng(seed)
    length = 3.0 + 0.4 * seed
    out = np.zeros(int(length * RATE))
    burst_t = seconds(0.03)
    for clapper in range(14):
        kernel = bandpass_kernel(rng.uniform(700, 1200), rng.uniform(2200, 4200))
        rate = rng.uniform(3.5, 5.5)
        start = rng.uniform(0.0, 0.35)
        stop = length - rng.uniform(0.3, 0.9)
        t = start
        while t < stop:
            noise = rng.standard_normal(len(burst_t)) * np.exp(-burst_t / rng.uniform(0.005, 0.009))
            clap = np.convolve(noise, kernel, mode="same") * rng.uniform(0.5, 1.0)
            place(out, clap, t)
            t += 1 / rate * rng.uniform(0.8, 1.2)
    crowd = np.convolve(rng.standard_normal(len(out)), bandpass_kernel(300, 1500), mode="same")
    out += 0.15 * crowd * np.std(out) / max(np.std(crowd), 1e-9)
    t = seconds(length)
    swell = np.minimum(t / 0.3, 1.0) * np.minimum((length - t) / 0.8, 1.0)
    return out * np.clip(swell, 0, 1)


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def menu_music():
    """A short, cheerful tune on a soft mallet over a plucked bass, C major."""
    beat = 60 / 112
    C, D, E, F, G, A, B = 72, 74, 76, 77, 79, 81, 71
    melody = [
        (C, 1), (E, 1), (G, 1), (E, 1), (A - 12, 1), (C, 1), (E, 2),
        (F, 1), (E, 1), (D, 1), (C, 1), (D, 1.5), (E, 0.5), (D, 2),
        (G, 1), (E, 1), (C, 1), (E, 1), (A, 1), (G, 1), (E, 2),
        (F, 1), (A, 1), (G, 1), (F, 1), (E, 1), (D, 1), (G - 12, 2),
        (C, 1), (E, 1), (G, 1), (C + 12, 1), (A, 1), (G, 1), (E, 2),
        (F, 1), (E, 1), (D, 1), (B, 1), (C, 4),
    ]
    chords = [(48, 52, 55), (45, 48, 52), (41, 45, 48), (43, 47, 50)] * 3
    total = sum(d for _, d in melody) * beat + 2.0
    out = np.zeros(int(total * RATE))

    def mallet(freq, length, decay, level):
        t = seconds(length)
        tone = np.sin(2 * np.pi * freq * t) + 0.25 * np.sin(2 * np.pi * freq * 4 * t) * np.exp(-t / 0.05)
        return level * tone * envelope(t, 0.005, decay)

    time = 0.0
    for note, dur in melody:
        place(out, mallet(midi(note), dur * beat + 0.6, 0.35, 0.55), time)
        time += dur * beat
    for bar, chord in enumerate(chords):
        start = bar * 4 * beat
        for b in range(4):
            root = chord[0] if b % 2 == 0 else chord[2]
            place(out, mallet(midi(root - 12), beat * 1.2, 0.3, 0.5), start + b * beat)
            place(out, mallet(midi(chord[(b + 1) % 3] + 12), beat * 0.8, 0.15, 0.12), start + (b + 0.5) * beat)
    return out


SYNTHS = {
    "sound/Common/ButtonClicked.wav": button_click,
    "sound/music0.mp3": menu_music,
    "sound/return.mp3": wrong_drop,
    "sound/bubblepop.mp3": match_chime,
    "sound/showshape.mp3": pop_in,
    "sound/select.mp3": pick_up,
    "sound/star1.mp3": star_sparkle,
    "sound/Cheering/applause1.mp3": lambda: applause(1),
    "sound/Cheering/applause2.mp3": lambda: applause(2),
    "sound/Cheering/applause3.mp3": lambda: applause(3),
}

LOUDNESS = {"sound/music0.mp3": 0.12, "sound/Cheering/applause1.mp3": 0.13,
            "sound/Cheering/applause2.mp3": 0.13, "sound/Cheering/applause3.mp3": 0.13}

WORDS = {
    "sound/color/blue.mp3": "blue", "sound/color/red.mp3": "red", "sound/color/green.mp3": "green",
    "sound/color/yellow.mp3": "yellow", "sound/color/lightblue.mp3": "light blue",
    "sound/color/pink.mp3": "pink", "sound/color/purple.mp3": "purple", "sound/color/orange.mp3": "orange",
    "sound/size/Big.mp3": "big", "sound/size/Small.mp3": "small",
    "sound/Shape/Circle.mp3": "circle", "sound/Shape/Triangle.mp3": "triangle",
    "sound/Shape/Square.mp3": "square", "sound/Shape/Pentagon.mp3": "pentagon",
    "sound/Shape/oval.mp3": "oval", "sound/Shape/Rectangle.mp3": "rectangle",
}

# A bright, friendly, unhurried voice.
VOICE = ["-v", "en-us+f3", "-s", "125", "-p", "62", "-g", "4"]


def write_wav(path, signal):
    data = (np.clip(signal, -1, 1) * 32767).round().astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0


def store(root, path, signal, tmp):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    if path.endswith(".wav"):
        write_wav(full, signal)
        return
    wav = os.path.join(tmp, "encode.wav")
    write_wav(wav, signal)
    # Fixed bitrate, mono, no ReplayGain analysis: the same input gives the same bytes.
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "96", wav, full], check=True)


def spoken(word, tmp):
    raw = os.path.join(tmp, "raw.wav")
    trimmed = os.path.join(tmp, "trimmed.wav")
    subprocess.run(["espeak-ng", *VOICE, "-w", raw, word], check=True)
    # Trim the silence espeak leaves around the word and bring it to our rate.
    subprocess.run(["sox", "-D", "-R", raw, "-r", str(RATE), "-c", "1", "-b", "16", trimmed,
                    "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                    "pad", "0.03", "0.08"], check=True)
    return read_wav(trimmed)


def generate(root, wanted):
    with tempfile.TemporaryDirectory() as tmp:
        for path, synth in SYNTHS.items():
            store(root, path, finish(synth(), LOUDNESS.get(path, TARGET_RMS)), tmp)
        for path, word in WORDS.items():
            store(root, path, finish(spoken(word, tmp), 0.14, fade_in=0.01, fade_out=0.05), tmp)
