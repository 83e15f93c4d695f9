#!/usr/bin/env python3
"""Makes docs/gallery/: every effect of the sample host on the bundled portrait, the picture before
and after at 256 pixels, with the exact command under each in docs/gallery/README.md.

    python3 scripts/gallery.py            # writes the pictures and README.md again
    python3 scripts/gallery.py --check    # compares them with what the sample host writes now

Run it from anywhere after building (cmake --build build: the sample host and
build/tools/gallery_image). The commands run from the checkout's root with the real models of
$LUMO_MODELS_DIR, else ../shared/models (README.md shows them as ../shared/models). Writing
needs the models; the check leaves out, with a message, the pictures whose models are absent,
and passes when every other one matches: at most a small share of its pixels off by more than
a few levels (the models' results and llvmpipe's rounding may vary a little between machines).
The effects that move with the clock (light streaks, face films, stickers) are drawn at a fixed
clock (--fixed-clock), so that they repeat. The check fails as well when README.md is not what
the table below makes."""
import argparse
import concurrent.futures
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GALLERY = os.path.join(ROOT, "docs", "gallery")
SIZE = 256
SHOWN_MODELS = "../shared/models"
FACE = "--models $MODELS/FaceDetection"
SEGMENTATION = "--models $MODELS/Segmentation"
TOLERANCE = (8, 0.005)  # channel levels, share of the pixels
CLOCK = " --fixed-clock 5000"  # five seconds after 1970: the light streaks are well under way
FACE_CROP = "96,16,256,256"  # her face at full size, for the effects on the face


class Entry:
    """One picture: the sample host's flags (bare file names are files of the gallery, $MODELS the
    model directory), what it shows, the picture it starts from, which file it shows and which part
    of it (a rectangle X,Y,W,H of the full-size picture, or all of it)."""

    def __init__(self, name, title, flags, text, before="before", shows=None, crop=None):
        self.name, self.title, self.flags, self.text = name, title, flags, text
        self.before, self.shows, self.crop = before, shows or name + ".png", crop

    def pictures(self):
        """(name, crop) of the pictures made from its output: its own, and the face of the plain
        portrait, the picture before the face effects."""
        return [(self.name, self.crop)] + ([("before_face", FACE_CROP)] if self.name == "before" else [])

    def arguments(self, models, directory):
        words = shlex.split(self.flags.replace("$MODELS", models)) + ["--output", self.name + ".png"]
        return [os.path.join(directory, w) if w.endswith(".png") and "/" not in w else w for w in words]

    def command(self):
        flags = self.flags.replace("$MODELS", SHOWN_MODELS)
        return "EGL_PLATFORM=surfaceless ./build/examples/quon_sample " + (flags + " " if flags else "") + \
            "--output " + self.name + ".png"

    def needs_models(self):
        return "$MODELS" in self.flags


PAINT = ",".join("examples/data/films/paint/frame_%d.png" % i for i in range(4))
ENTRIES = [
    Entry("before", "The sample portrait", "",
          "No effect: the frame through the engine's chain as it is, the picture every other one starts "
          "from.", before=None),
    Entry("smooth", "Skin smoothing", FACE + " --smooth 80",
          "The skin the face models find around the face, smoothed at 80.", crop=FACE_CROP),
    Entry("smooth_performance", "Skin smoothing, the cheaper kind",
          "--advanced-config 'performance=true;' --smooth 80",
          "With \"performance=true;\" in the advanced configuration: the smoothing without a skin mask, "
          "over the whole frame; it needs no face models.", crop=FACE_CROP),
    Entry("whiten", "Whitening", "--whiten 80", "The whole frame through the bundled whitening table at 80."),
    Entry("rosy", "Rosy", "--rosy 80", "The whole frame through the bundled rosy table at 80."),
    Entry("filter", "Colour filter (lookup table)", "--filter examples/data/filters/warm --filter-intensity 100",
          "The bundled warm table at full strength."),
    Entry("sharpen", "Sharpening", "--sharpen 100", "The whole frame sharpened at 100 (here her face).",
          crop=FACE_CROP),
    Entry("face_lift", "Face lift", FACE + " --face-lift 100", "The cheeks and jaw drawn in at 100.", crop=FACE_CROP),
    Entry("big_eyes", "Big eyes", FACE + " --big-eyes 100", "The eyes enlarged at 100.", crop=FACE_CROP),
    Entry("small_mouth", "Small mouth", FACE + " --small-mouth 100", "The mouth narrowed at 100.", crop=FACE_CROP),
    Entry("long_chin", "Long chin", FACE + " --long-chin 100", "The chin lengthened at 100.", crop=FACE_CROP),
    Entry("narrow_nose", "Narrow nose", FACE + " --narrow-nose 100", "The nose narrowed at 100.", crop=FACE_CROP),
    Entry("eyes", "Eye brightening", FACE + " --eyes 100", "The eyes brightened at 100.", crop=FACE_CROP),
    Entry("teeth", "Teeth whitening", FACE + " --teeth 100",
          "The teeth through the bundled teeth table at 100, inside the open mouth. Her teeth are light "
          "already: it hardly shows here.", crop=FACE_CROP),
    Entry("makeup", "Makeup", FACE + " --makeup examples/data/makeup/rose --makeup-intensity 80",
          "The bundled package rose at 80: lipstick, blush and eyeliner.", crop=FACE_CROP),
    Entry("segmentation", "Portrait segmentation", SEGMENTATION + " --segmentation",
          "The person mask in the output's alpha: the backdrop is transparent."),
    Entry("background", "Background image", SEGMENTATION + " --background examples/data/backgrounds/hills.png",
          "The bundled landscape behind her, filling the frame, cropped centrally."),
    Entry("foreground_rect", "Background image with the person moved",
          SEGMENTATION + " --background examples/data/backgrounds/hills.png --foreground-rect 256,256,256,256",
          "The same, the frame with her drawn into the bottom right quarter."),
    Entry("background_blur", "Background blur", SEGMENTATION + " --background-blur 60",
          "The backdrop blurred at 60, she stays sharp."),
    Entry("mosaic_triangle", "Background mosaic: triangles", SEGMENTATION + " --mosaic triangle,30",
          "The backdrop as triangles at 30."),
    Entry("mosaic_square", "Background mosaic: squares", SEGMENTATION + " --mosaic square,30",
          "The backdrop as squares at 30."),
    Entry("mosaic_hexagon", "Background mosaic: hexagons", SEGMENTATION + " --mosaic hexagon,30",
          "The backdrop as hexagons at 30."),
    Entry("foreground", "Foreground tint", SEGMENTATION + " --foreground",
          "A half-transparent red over the segmented person."),
    Entry("green_screen", "A green screen (for the chroma key below)",
          SEGMENTATION + " --background examples/data/backgrounds/green.png --clip 2",
          "Segmentation puts her before pure green, the input of the chroma key below."),
    Entry("chroma_key", "Chroma key", "--input green_screen.png --chroma-key 0,255,0 "
          "--background examples/data/backgrounds/hills.png",
          "Everything green keyed out of the picture above and the landscape put behind; no model "
          "is involved. The soft edge that segmentation left keeps a green fringe.", before="green_screen"),
    Entry("debug_landmarks", "Landmark debug view", FACE + " --debug-landmarks",
          "What the face analysis found: the 468 mesh points, the 22 outline points and the face box.", crop=FACE_CROP),
    Entry("light", "Light effect", FACE + " --light" + CLOCK,
          "Coloured light streaks over the face, as they are five seconds into the clock's cycle.",
          crop=FACE_CROP),
    Entry("uv_face_film", "Face film", FACE + " --uv-face-film " + PAINT + CLOCK,
          "The bundled face paint, drawn in the face mesh's texture layout, played on her face at 10 "
          "frames a second; with the clock held, its first frame.", crop=FACE_CROP),
    Entry("face_cutout", "Face cut-out", FACE + " --face-cutout face.png",
          "The picture --face-cutout writes (face.png): her face upright in a square on a transparent "
          "background.", shows="face.png"),
    Entry("sticker_light", "Sticker: light", FACE + " --pendant examples/data/stickers/light" + CLOCK,
          "The bundled sticker light: the face mesh and the light effect.", crop=FACE_CROP),
    Entry("sticker_soft_warm", "Sticker: soft_warm", FACE + " --pendant examples/data/stickers/soft_warm",
          "The bundled sticker soft_warm: smoothing at 40 and the warm table at 80.", crop=FACE_CROP),
    Entry("sticker_colour", "Sticker: colour", "--pendant examples/data/stickers/colour",
          "The bundled sticker colour: its own cool table at 70."),
    Entry("sticker_party", "Sticker: party (scripted)", FACE + " --pendant examples/data/stickers/party" + CLOCK,
          "The bundled scripted sticker party on the 2D game engine: a warm glow over the edges, her face cut "
          "out on a card, cheeks and whiskers from a face film and a star on the tip of her nose."),
    Entry("beauty_chain", "A realistic beauty chain",
          FACE + " " + SEGMENTATION + " --smooth 70 --whiten 40 --face-lift 40 --big-eyes 30 "
          "--filter examples/data/filters/warm --filter-intensity 60 "
          "--background examples/data/backgrounds/hills.png --pendant examples/data/stickers/party" + CLOCK,
          "Smoothing, whitening, face lift, big eyes, a lookup table, a background and a sticker together."),
]


def run(entry, build, models, directory):
    """Runs the entry's command; the error text, or None."""
    sample = os.path.join(build, "examples", "quon_sample")
    environment = dict(os.environ, EGL_PLATFORM="surfaceless", XDG_CACHE_HOME=os.path.join(directory, "cache"))
    done = subprocess.run([sample] + entry.arguments(models, directory), cwd=ROOT, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    errors = [line for line in done.stdout.splitlines() if line.startswith("error code=")]
    if done.returncode != 0 or errors:
        return "%s failed (exit %d):\n%s" % (entry.command(), done.returncode, done.stdout)
    return None


def tool(build, *words):
    return subprocess.run([os.path.join(build, "tools", "gallery_image")] + list(words), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def make(entry, build, models, directory, targets):
    """Runs the entry and writes its pictures, shrunk, to `targets` (by name); the error text, or
    None."""
    failure = run(entry, build, models, directory)
    if failure:
        return failure
    for name, crop in entry.pictures():
        shrunk = tool(build, "shrink", os.path.join(directory, entry.shows), targets[name], str(SIZE),
                      *([crop] if crop else []))
        if shrunk.returncode:
            return shrunk.stdout
    return None


def readme():
    lines = [
        "# Gallery",
        "",
        "Each effect of the sample host on the bundled portrait, `examples/data/astronaut.png` (512 x 512),",
        "before and after, shrunk to %d pixels; the effects on the face show the %d x %d pixels around"
        % (SIZE, SIZE, SIZE),
        "her face instead. The command under each writes the full-size picture: run it from the",
        "checkout's root after building (`bash scripts/sample.sh` or `bash scripts/test.sh`), with the",
        "real models in `%s`. The sample host runs three frames and writes the last." % SHOWN_MODELS,
        "",
        "`python3 scripts/gallery.py` makes these pictures and this page again;",
        "`python3 scripts/gallery.py --check` compares them with what the sample host writes now.",
        "",
    ]
    for entry in ENTRIES:
        lines += ["## " + entry.title, ""]
        if entry.before:
            before = "before_face" if entry.crop == FACE_CROP and entry.before == "before" else entry.before
            lines += ["| before | after |", "| --- | --- |",
                      "| ![before](%s.png) | ![%s](%s.png) |" % (before, entry.title, entry.name), ""]
        else:
            lines += [" ".join("![%s](%s.png)" % (entry.title, name) for name, _ in entry.pictures()), ""]
        lines += ["    " + entry.command(), "", entry.text, ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with what the sample host writes now")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build directory")
    parser.add_argument("--jobs", type=int, default=4, help="sample host runs at once")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    models = os.path.abspath(os.environ.get("LUMO_MODELS_DIR") or os.path.join(ROOT, "..", "shared", "models"))
    have_models = os.path.isdir(models)
    for needed in (os.path.join(build, "examples", "quon_sample"), os.path.join(build, "tools", "gallery_image")):
        if not os.path.exists(needed):
            sys.exit("gallery: %s is missing; build first (cmake --build %s)" % (needed, build))
    if not options.check and not have_models:
        sys.exit("gallery: the pictures need the real models, not found in " + models)

    skipped = [e.name for e in ENTRIES if e.needs_models() and not have_models]
    skipped += [e.name for e in ENTRIES if e.before in skipped and e.name not in skipped]
    entries = [e for e in ENTRIES if e.name not in skipped]
    failures = []
    with tempfile.TemporaryDirectory(prefix="quon-gallery-") as directory:
        def target(name):
            return os.path.join(directory, name + "_%d.png" % SIZE) if options.check else \
                os.path.join(GALLERY, name + ".png")

        def picture(entry):
            return entry, make(entry, build, models, directory, {name: target(name) for name, _ in entry.pictures()})

        os.makedirs(GALLERY, exist_ok=True)
        results = []
        # An entry that starts from another's picture waits for it.
        then = [e for e in entries if e.before not in (None, "before")]
        first = [e for e in entries if e not in then]
        with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
            for wave in (first, then):
                results += list(pool.map(picture, wave))
        for entry, failure in results:
            if failure:
                failures.append(failure)
                continue
            for name, _ in entry.pictures() if options.check else []:
                channel, share = TOLERANCE
                compared = tool(build, "compare", os.path.join(GALLERY, name + ".png"), target(name), str(channel),
                                str(share))
                print("%-20s %s" % (name, compared.stdout.strip()))
                if compared.returncode != 0:
                    failures.append("%s differs from docs/gallery/%s.png" % (entry.command(), name))
    page = os.path.join(GALLERY, "README.md")
    if options.check:
        with open(page) as committed:
            if committed.read() != readme():
                failures.append("docs/gallery/README.md is not what scripts/gallery.py writes")
    else:
        with open(page, "w") as out:
            out.write(readme())
    if skipped:
        print("gallery: skipped (no real models in %s): %s" % (models, " ".join(skipped)))
    for failure in failures:
        print("gallery: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
