"""Every sound the game plays: effects, music and applause synthesised from
fixed seeds, and the sixteen spoken names, said by Festival's HTS voice. Each
goes through one loudness step and soft fades, so nothing clicks and nothing is
much louder than the rest."""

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

# --- the spoken names -------------------------------------------------------

WORDS = {
    "sound/color/blue.mp3": "blue", "sound/color/red.mp3": "red", "sound/color/green.mp3": "green",
    "sound/color/yellow.mp3": "yellow", "sound/color/lightblue.mp3": "light blue",
    "sound/color/pink.mp3": "pink", "sound/color/purple.mp3": "purple", "sound/color/orange.mp3": "orange",
    "sound/size/Big.mp3": "big", "sound/size/Small.mp3": "small",
    "sound/Shape/Circle.mp3": "circle", "sound/Shape/Triangle.mp3": "triangle",
    "sound/Shape/Square.mp3": "square", "sound/Shape/Pentagon.mp3": "pentagon",
    "sound/Shape/oval.mp3": "oval", "sound/Shape/Rectangle.mp3": "rectangle",
}

# Festival's HTS voice of an American woman (festvox-us-slt-hts). Festival
# works out each name's sounds, stress and phrasing as HTS labels; hts_engine
# speaks them.
HTS_VOICE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
HTS_FRAME = 50000  # the voice's 5 ms frame, in the labels' 100 ns units

# As a parent names a colour to a toddler: the vowels drawn out, the stressed
# one most, the consonants left crisp, and a semitone above the voice's own
# pitch. Each phone's length is the voice's own, times this.
STRETCH = {"stressed vowel": 1.4, "vowel": 1.2, "sonorant": 1.2, "other": 1.0, "pause": 1.0}
SPEAKING = ["-fm", "1"]
VOWELS = set("aa ae ah ao aw ax axr ay eh er ey ih iy ow oy uh uw".split())
SONORANTS = set("l r w y m n ng".split())

# Festival's own pronunciation, except where this voice blurs a name: its "big"
# comes out close to "beg"; released into a short breath of a vowel, as a
# parent says it slowly to a child, it is "big" again.
PRONOUNCE = {"big": ("(((b ih) 1) ((g ax) 0))", {"vowel": 0.4})}

# Every name is as loud as the others (see loudness()), with a short lead of
# silence, so it follows the match at once, and a tail to ring out in.
NAME_LOUDNESS = -17.0
NAME_LEAD = 0.04
NAME_TAIL = 0.15


def name_labels(texts, tmp):
    """One Festival run writes each name's HTS labels to tmp/<index>.lab."""
    script = os.path.join(tmp, "labels.scm")
    with open(script, "w") as f:
        f.write("(voice_cmu_us_slt_arctic_hts)\n")
        for text, (syllables, _) in PRONOUNCE.items():
            f.write(f"(lex.add.entry '(\"{text}\" nil {syllables}))\n")
        f.write("(define (save-labels text file)\n"
                "  (let ((utt (utt.synth (eval (list 'Utterance 'Text text)))) (fd (fopen file \"w\")))\n"
                "    (mapcar (lambda (line) (format fd \"%s\" line)) (hts_dump_feats_string_list utt hts_feats_list))\n"
                "    (fclose fd)))\n")
        for i, text in enumerate(texts):
            f.write(f'(save-labels "{text}" "{os.path.join(tmp, f"{i}.lab")}")\n')
    subprocess.run(["festival", "--batch", script], check=True)
    return [os.path.join(tmp, f"{i}.lab") for i in range(len(texts))]


def toddler_timing(label, text):
    """Rewrite the phone times in the label by STRETCH (and the name's own
    changes); hts_engine -vp then speaks to these times."""
    stretch = {**STRETCH, **PRONOUNCE.get(text, (None, {}))[1]}
    with open(label) as f:
        lines = [line.split() for line in f if line.strip()]
    t, out = 0, []
    for start, end, context in lines:
        phone = context.split("-")[1].split("+")[0]
        if phone in VOWELS:
            kind = "stressed vowel" if "/B:1-" in context else "vowel"
        else:
            kind = "pause" if phone == "pau" else "sonorant" if phone in SONORANTS else "other"
        length = max(1, round((int(end) - int(start)) * stretch[kind] / HTS_FRAME)) * HTS_FRAME
        out.append(f"{t} {t + length} {context}\n")
        t += length
    with open(label, "w") as f:
        f.writelines(out)


def around_word(signal):
    """Keep the word with NAME_LEAD before and NAME_TAIL after it, both taken
    from the silence around it and faded, so a fade never touches the word."""
    frame = int(0.005 * RATE)
    levels = np.array([np.sqrt(np.mean(signal[i:i + frame] ** 2)) for i in range(0, len(signal), frame)])
    heard = np.nonzero(levels > levels.max() * 10 ** (-45 / 20))[0]
    lead, tail = int(NAME_LEAD * RATE), int(NAME_TAIL * RATE)
    start, end = heard[0] * frame - lead, min(len(signal), (heard[-1] + 1) * frame) + tail
    word = np.concatenate([np.zeros(max(0, -start)), signal[max(0, start):end], np.zeros(max(0, end - len(signal)))])
    word[:lead] *= 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, lead))
    word[-tail:] *= 0.5 + 0.5 * np.cos(np.linspace(0, np.pi, tail))
    return word


def limit(signal, ceiling, hold=0.002):
    """Bring the rare peaks above the ceiling down, smoothly: the gain each
    sample needs, held for a moment either side, then eased in and out."""
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(signal), 1e-12))
    n = int(hold * RATE)
    held = np.lib.stride_tricks.sliding_window_view(np.pad(need, n, constant_values=1.0), 2 * n + 1).min(axis=1)
    ease = n // 2 * 2 + 1
    return signal * np.convolve(np.pad(held, ease // 2, mode="edge"), np.ones(ease) / ease, mode="valid")


def spoken(text, label, tmp):
    voice = os.path.join(tmp, "voice.wav")
    resampled = os.path.join(tmp, "voice.f32")
    toddler_timing(label, text)
    # Spoken well below full scale, where the engine would clip; the level is set below.
    subprocess.run(["hts_engine", "-m", HTS_VOICE, "-vp", *SPEAKING, "-g", "-14", "-ow", voice, label], check=True)
    with wave.open(voice, "rb") as w:
        if np.max(np.abs(np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(int))) >= 32767:
            raise RuntimeError(f"{text}: the voice clipped")
    # Up to our rate; the high pass takes off the voice's slight DC offset and
    # rumble, the gentle shelf its vocoder's hiss.
    subprocess.run(["sox", "-D", "-R", voice, "-t", "f32", "-r", str(RATE), "-c", "1", resampled,
                    "highpass", "70", "treble", "-2", "9000"], check=True)
    word = around_word(np.fromfile(resampled, dtype="<f4").astype(np.float64))
    return limit(word * 10 ** ((NAME_LOUDNESS - loudness(word)) / 20), PEAK_LIMIT)


def speak_names(root, tmp):
    for (path, text), label in zip(WORDS.items(), name_labels(list(WORDS.values()), tmp)):
        store(root, path, spoken(text, label, tmp), tmp)


# --- loudness ----------------------------------------------------------------

def biquad(signal, b, a):
    out = np.empty_like(signal)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = (c / a[0] for c in b)
    a1, a2 = a[1] / a[0], a[2] / a[0]
    for i, x in enumerate(signal.tolist()):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def k_weighted(signal):
    """ITU-R BS.1770's K-weighting, designed for our rate: a high shelf for the
    head, then a high pass."""
    w = 2 * np.pi * 1681.974450955533 / RATE
    gain, q = 10 ** (3.999843853973347 / 40), 0.7071752369554196
    alpha, cos, root = np.sin(w) / (2 * q), np.cos(w), np.sqrt(gain)
    shelf = ([gain * ((gain + 1) + (gain - 1) * cos + 2 * root * alpha), -2 * gain * ((gain - 1) + (gain + 1) * cos),
              gain * ((gain + 1) + (gain - 1) * cos - 2 * root * alpha)],
             [(gain + 1) - (gain - 1) * cos + 2 * root * alpha, 2 * ((gain - 1) - (gain + 1) * cos),
              (gain + 1) - (gain - 1) * cos - 2 * root * alpha])
    w = 2 * np.pi * 38.13547087613982 / RATE
    alpha, cos = np.sin(w) / (2 * 0.5003270373253953), np.cos(w)
    highpass = ([(1 + cos) / 2, -(1 + cos), (1 + cos) / 2], [1 + alpha, -2 * cos, 1 - alpha])
    return biquad(biquad(signal, *shelf), *highpass)


def loudness(signal):
    """The loudest 400 ms, K-weighted, in LUFS (BS.1770's momentary loudness):
    how loud a short word sounds, whatever silence is around it."""
    power = np.concatenate([[0.0], np.cumsum(k_weighted(signal) ** 2)])
    window, hop = int(0.4 * RATE), int(0.01 * RATE)
    ends = np.minimum(np.arange(0, max(len(signal) - window, 0) + hop, hop) + window, len(signal))
    starts = np.maximum(ends - window, 0)
    return -0.691 + 10 * np.log10(np.max(power[ends] - power[starts]) / window)


# --- files -------------------------------------------------------------------

def write_wav(path, signal):
    data = (np.clip(signal, -1, 1) * 32767).round().astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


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


def generate(root, wanted):
    with tempfile.TemporaryDirectory() as tmp:
        for path, synth in SYNTHS.items():
            store(root, path, finish(synth(), LOUDNESS.get(path, TARGET_RMS)), tmp)
        speak_names(root, tmp)
