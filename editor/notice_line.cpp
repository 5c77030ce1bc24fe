/*
 * Holds and draws the editor's one notice. Timed notices run out through tick; lasting ones stay
 * until replaced or cleared.
 */
#include "editor/notice_line.h"

#include "scene/gl.h"
#include "scene/text.h"

void NoticeLine::show(const std::string& text, const Vector3& colour)
{
    shown = text;
    shownColour = colour;
    timeLeft = ShowSeconds;
    lasting = false;
}

void NoticeLine::showUntilReplaced(const std::string& text, const Vector3& colour)
{
    // The flag is set after show, because show resets it to timed.
    show(text, colour);
    lasting = true;
}

void NoticeLine::clear()
{
    shown.clear();
    timeLeft = 0.0f;
    lasting = false;
}

void NoticeLine::tick(float dt)
{
    if (shown.empty() || lasting)
        return;
    timeLeft -= dt;
    if (timeLeft <= 0.0f)
        clear();
}

void NoticeLine::draw(float x, float& y, float lineSpacing) const
{
    if (shown.empty())
        return;
    glColor3f(shownColour.x, shownColour.y, shownColour.z);
    size_t from = 0;
    for (bool first = true;; first = false) {
        const size_t end = shown.find('\n', from);
        // Each line after the first moves y down one spacing, so y ends on the last line drawn.
        if (!first)
            y -= lineSpacing;
        // On the last line end is npos, so substr takes the rest of the text.
        drawText(x, y, "%s", shown.substr(from, end - from).c_str());
        if (end == std::string::npos)
            return;
        from = end + 1;
    }
}
