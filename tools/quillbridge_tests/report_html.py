"""run-solutions' page (--html): the table in colour and a chart of each
solution's CPU time per test against the time limit, in one file that
needs nothing else (no script, no style sheet or font from elsewhere)."""

from html import escape

from .report import cell, counted_phrase, short_names, summary_parts

BACKGROUNDS = {"AC": "#c8efc8", "WA": "#f6c4c4", "TLE": "#f8e3a8", "MLE": "#e6cdf2", "OLE": "#e6cdf2",
               "RTE": "#f6c4c4", "RTE/MLE": "#f6c4c4", "CE": "#c9e6ef", "JF": "#d9b3e6"}
# One line colour per solution, in turn; past the last colour, the
# colours again with the next dash pattern, so that no two lines look alike.
LINES = ["#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f", "#17becf"]
DASHES = ["", "8,4", "2,3", "8,3,2,3"]
# Runs with no measure to draw: a source that did not compile, a faulty test.
UNMEASURED = ("CE", "JF")
STYLE = """body{font-family:sans-serif;margin:1.5em;color:#222}
table{border-collapse:collapse;font-size:90%}
th,td{border:1px solid #bbb;padding:.25em .6em;text-align:left;white-space:nowrap}
td.v{font-family:monospace}
.ok{color:#1a7f1a;font-weight:bold}.miss{color:#c00;font-weight:bold}
svg text{font-family:sans-serif;font-size:11px}"""
WIDTH, HEIGHT, LEFT, BOTTOM, TOP, RIGHT = 760, 320, 60, 40, 20, 20


def page(tests, solutions, runs, limits):
    title = f"run-solutions: {counted_phrase(solutions, tests)}"
    test_names, test_dir = short_names([t.name for t in tests])
    headers, solution_dir = short_names([s.name for s in solutions])
    where = "".join(f"<p>{what} in {escape(folder)}/</p>" for what, folder in
                    (("Tests", test_dir), ("Solutions", solution_dir)) if folder)
    parts = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
             f"<title>{escape(title)}</title><style>{STYLE}</style></head><body>",
             f"<h1>{escape(title)}</h1>",
             f"<p>Time limit {limits['time']:g} s, memory limit {limits['memory']} MiB.</p>", where,
             table(tests, solutions, runs, test_names, headers), "<h2>CPU time per test</h2>",
             chart(tests, solutions, runs, limits["time"], headers), "<h2>Solutions</h2>", "<ul>"]
    for s in solutions:
        got, expected, why, slow = summary_parts(s, [runs[s.name, t.name] for t in tests])
        mark = '<span class="ok">ok</span>' if s.met else '<span class="miss">UNEXPECTED</span>'
        parts.append(f"<li>{escape(s.name)}: got {escape(got)}; expected {escape(expected)}: {mark}"
                     + (f" ({escape(why)})" if why else "") + escape(slow) + "</li>")
    parts += ["</ul>", "</body></html>", ""]
    return "\n".join(parts)


def table(tests, solutions, runs, test_names, headers):
    rows = ['<table id="runs"><thead><tr><th>test</th>'
            + "".join(f"<th>{escape(h)}</th>" for h in headers) + "</tr></thead><tbody>"]
    for t, name in zip(tests, test_names):
        cells = []
        for s in solutions:
            r = runs[s.name, t.name]
            cells.append(f'<td class="v" style="background:{BACKGROUNDS[r.verdict]}" '
                         f'title="{escape(r.message)}">{escape(cell(r))}</td>')
        rows.append(f"<tr><th title=\"{escape(t.name)}\">{escape(name)}</th>{''.join(cells)}</tr>")
    rows.append("</tbody></table>")
    return "\n".join(rows)


def chart(tests, solutions, runs, time_limit, headers):
    """An inline SVG: a line of CPU times per solution, the tests along x,
    and the time limit as a dashed line."""
    top_value = max([time_limit * 1.25] + [runs[s.name, t.name].cpu for s in solutions for t in tests
                                            if runs[s.name, t.name].verdict not in UNMEASURED])
    plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM
    n = len(tests)

    def x(i):
        return LEFT + (plot_w * (i + 0.5) / n if n else 0)

    def y(value):
        return TOP + plot_h * (1 - value / top_value)

    out = [f'<svg id="chart" xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" '
           f'height="{HEIGHT + 20 * len(solutions)}" role="img" aria-label="CPU time per test">',
           f'<rect x="{LEFT}" y="{TOP}" width="{plot_w}" height="{plot_h}" fill="#fafafa" stroke="#999"/>']
    for k in range(5):
        value = top_value * k / 4
        out.append(f'<text x="{LEFT - 6}" y="{y(value) + 4:.1f}" text-anchor="end">{value:.2f} s</text>')
    limit_y = y(time_limit)
    out.append(f'<line class="limit" x1="{LEFT}" x2="{LEFT + plot_w}" y1="{limit_y:.1f}" y2="{limit_y:.1f}" '
               f'stroke="#c00" stroke-dasharray="6,4"/>')
    out.append(f'<text x="{LEFT + plot_w - 4}" y="{limit_y - 4:.1f}" text-anchor="end" fill="#c00">'
               f'time limit {time_limit:g} s</text>')
    for i, t in enumerate(tests):
        out.append(f'<text x="{x(i):.1f}" y="{TOP + plot_h + 14}" text-anchor="middle">{i + 1}</text>')
    for k, (s, header) in enumerate(zip(solutions, headers)):
        colour = LINES[k % len(LINES)]
        dash = DASHES[k // len(LINES) % len(DASHES)]
        dash = f' stroke-dasharray="{dash}"' if dash else ""
        measured = [(i, t, runs[s.name, t.name]) for i, t in enumerate(tests)
                    if runs[s.name, t.name].verdict not in UNMEASURED]
        if measured:
            points = " ".join(f"{x(i):.1f},{y(r.cpu):.1f}" for i, _, r in measured)
            out.append(f'<polyline class="solution" fill="none" stroke="{colour}"{dash} stroke-width="2" '
                       f'points="{points}"><title>{escape(s.name)}</title></polyline>')
        for i, t, r in measured:
            out.append(f'<circle cx="{x(i):.1f}" cy="{y(r.cpu):.1f}" r="3" fill="{colour}">'
                       f"<title>{escape(s.name)} on {escape(t.name)}: {escape(cell(r))}</title></circle>")
        ly = HEIGHT + 20 * k
        out.append(f'<line x1="{LEFT}" x2="{LEFT + 24}" y1="{ly - 4}" y2="{ly - 4}" stroke="{colour}"{dash} '
                   f'stroke-width="2"/><text x="{LEFT + 30}" y="{ly}">{escape(header)}'
                   + ("" if measured else " (no run measured)") + "</text>")
    out.append(f'<text x="{LEFT + plot_w / 2:.0f}" y="{TOP + plot_h + 30}" text-anchor="middle">'
               "test (in the table's order)</text>")
    out.append("</svg>")
    return "\n".join(out)
