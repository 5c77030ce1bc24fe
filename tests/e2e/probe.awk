# Reads a picture region as ImageMagick prints it ("convert shot.png -crop WxH+X+Y +repage
# -depth 8 txt:-") and looks at the pixels of one colour: r, g, b within tol of each channel.
#
#   mode=count   the number of pixels of that colour
#   mode=span    "count firstColumn lastColumn firstRow lastRow" of those pixels (-1s when none)
#   mode=text    the text drawn in that colour, read glyph by glyph against the templates in
#                glyphs (glyphs.txt): one character per glyph, "?" for a glyph without a
#                template, one space where the gap between two glyphs is a word gap
#   mode=glyphs  every glyph as a template block, to extend glyphs.txt
#
# A glyph is a run of columns holding the colour; the game's bitmap font (18-point Helvetica)
# leaves at least one empty column between the glyphs of digits and signs (up to four after
# the narrow "1") and seven or more between words. A template is the glyph's pixels inside
# their tight bounding box.

function matches(r, g, b) {
    return r >= R - tol && r <= R + tol && g >= G - tol && g <= G + tol && b >= B - tol && b <= B + tol
}

function glyphRows(x0, x1,    x, y, y0, y1, s, row) {
    y0 = -1
    for (y = 0; y <= maxY; y++)
        for (x = x0; x <= x1; x++)
            if ((x, y) in on) { if (y0 < 0) y0 = y; y1 = y }
    s = ""
    for (y = y0; y <= y1; y++) {
        row = ""
        for (x = x0; x <= x1; x++)
            row = row (((x, y) in on) ? "#" : ".")
        s = s (s == "" ? "" : "\n") row
    }
    return s
}

BEGIN {
    R = r + 0; G = g + 0; B = b + 0; tol = tol + 0
    if (mode == "text") {
        name = ""
        while ((getline line < glyphs) > 0) {
            if (line ~ /^glyph /) {
                name = substr(line, 7, 1); shape = ""
            } else if (line == "") {
                if (name != "") template[shape] = name
                name = ""
            } else if (name != "") {
                shape = shape (shape == "" ? "" : "\n") line
            }
        }
        if (name != "") template[shape] = name
        close(glyphs)
    }
    count = 0; minX = minY = -1; maxX = maxY = -1
}

/^#/ { next }

{
    split($0, f, /[(),: ]+/)
    x = f[1] + 0; y = f[2] + 0
    if (x > width) width = x
    if (y > maxY) maxY = y
    if (!matches(f[3] + 0, f[4] + 0, f[5] + 0)) next
    on[x, y] = 1; column[x] = 1; count++
    if (minX < 0 || x < minX) minX = x
    if (x > maxX) maxX = x
    if (minY < 0 || y < minY) minY = y
    if (y > lastY) lastY = y
}

END {
    if (mode == "count") { print count; exit }
    if (mode == "span") { print count, minX, maxX, minY, (count ? lastY : -1); exit }

    text = ""; previousEnd = -1; x = 0
    while (x <= width) {
        if (!(x in column)) { x++; continue }
        start = x
        while ((x + 1) in column) x++
        shape = glyphRows(start, x)
        if (mode == "glyphs") {
            print "glyph ?"; print shape; print ""
        } else {
            if (previousEnd >= 0 && start - previousEnd - 1 >= 6) text = text " "
            text = text ((shape in template) ? template[shape] : "?")
        }
        previousEnd = x
        x++
    }
    if (mode == "text") print text
}
