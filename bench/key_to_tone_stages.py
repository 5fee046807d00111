"""Where the milliseconds of key to tone go: the program's own timestamps (DITDAH_LATENCY_TRACE)
lined up with the moment each key was sent and the moment its tone was heard.

  tmux      the key sent to tmux until the program read it from the terminal
  program   read until the tone was handed to the sound sink (key decoding, the code sender,
            the tone queue)
  render    handed until the block with its first sample went to the device (waiting for the
            device to ask, and the fixed margin behind the clock)
  device    that block until the tone was heard, less what the reference client needs for
            the same road (so it is what our stream buffers beyond a 5 ms stream)

The four add up to the headline figure, key to tone above the reference."""

import statistics


def read_trace(path):
    marks = {"key": [], "handed": [], "rendered": []}
    with open(path) as f:
        for line in f:
            stage, at, tone_start = line.split()
            marks[stage].append((float(at), float(tone_start)))
    for stage in marks.values():
        stage.sort()
    return marks


def _first_at_or_after(marks, moment):
    return next((m for m in marks if m[0] >= moment), None)


def stages(trace_path, presses, heard_at, reference_median):
    """Per press: the four stages in seconds; presses that left a stage unmarked are skipped.
    `heard_at(press)` gives the delay from the press to the tone heard, or None."""
    marks = read_trace(trace_path)
    rows = []
    for press in presses:
        key = _first_at_or_after(marks["key"], press)
        heard = heard_at(press)
        if key is None or heard is None:
            continue
        handed = _first_at_or_after(marks["handed"], key[0])
        if handed is None:
            continue
        rendered = next((m for m in marks["rendered"] if abs(m[1] - handed[1]) < 1e-6), None)
        if rendered is None:
            continue
        rows.append({
            "tmux": key[0] - press,
            "program": handed[0] - key[0],
            "render": rendered[0] - handed[0],
            "device": press + heard - rendered[0] - reference_median,
        })
    return rows


def report(label, rows):
    if not rows:
        return f"{label}: key to tone by stage: no press was traced whole"
    parts = []
    for name in ("tmux", "program", "render", "device"):
        values = [r[name] * 1e3 for r in rows]
        parts.append(f"{name} {statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})")
    total = statistics.median(sum(r.values()) for r in rows) * 1e3
    return (f"{label}: key to tone by stage, median (min-max) ms over {len(rows)} presses: "
            + ", ".join(parts) + f"; together {total:.1f} ms above the reference")
