/*
 * Converts window positions between a stored list of integers and the rectangles used to place a
 * window. valuesOfText and setText read and write the list, planRestore turns it into a
 * RestorePlan, and savedValues produces the list for the next save. The slots are fixed positions
 * in the list, and lists shorter than six values are accepted when reading. The remaining
 * functions are plain arithmetic for screen edges, default size and pixel density.
 */
#include "core/WindowPlacement.h"

#include "foundation/IntStoreW.h"
#include "foundation/StrStoreExW.h"

#include <cmath>

namespace vandrel::placement {

namespace {

int truncated(double value)
{
    return int(std::trunc(value));
}

int valueAt(const std::vector<int> &values, std::size_t slot)
{
    return slot < values.size() ? values[slot] : 0;
}

} // namespace

std::vector<int> valuesOfText(const StrStoreExW &text)
{
    IntStoreW list;
    const int count = text.getIntList(list);
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(list[unsigned(i)]);
    return values;
}

void setText(StrStoreExW &text, const std::vector<int> &values)
{
    IntStoreW list(unsigned(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        list[unsigned(i)] = values[i];
    text.setIntList(list);
}

// Gives the factor from the stored density to the current one: stored 96 and current 144 give 1.5.
// A missing, zero or negative stored value gives 1.0, which also avoids a division by zero.
double densityRatio(const std::vector<int> &values, int currentPpi)
{
    if (values.size() > std::size_t(Ppi)) {
        const int stored = values[Ppi];
        if (stored > 0 && stored != currentPpi)
            return double(currentPpi) / double(stored);
    }
    return 1.0;
}

QRect scaledNormalRect(const std::vector<int> &values, double ratio)
{
    const double left = valueAt(values, Left);
    const double top = valueAt(values, Top);
    const double right = left + valueAt(values, Width);
    const double bottom = top + valueAt(values, Height);
    // The edges are scaled and the size is taken from their difference, so position and size round
    // together. Left 5 and width 5 at 1.5 give edges 7 and 15, a width of 8, where scaling the
    // width alone would give 7.
    const int l = truncated(left * ratio);
    const int t = truncated(top * ratio);
    const int r = truncated(right * ratio);
    const int b = truncated(bottom * ratio);
    return QRect(l, t, r - l, b - t);
}

RestorePlan planRestore(const std::vector<int> &values, int currentPpi)
{
    RestorePlan plan;
    // The first four values are indexed directly below, so a shorter list returns the plan
    // untouched.
    if (values.size() < 4)
        return plan;
    plan.ok = true;
    // These bounds stay unscaled; the density ratio is applied only to normalRect of a maximised
    // window.
    plan.bounds = QRect(values[Left], values[Top], values[Width], values[Height]);
    plan.setBounds = values[Width] > 0 && values[Height] > 0;
    if (values.size() > std::size_t(Maximised) && (values[Maximised] & 1)) {
        plan.maximise = true;
        plan.normalRect = scaledNormalRect(values, densityRatio(values, currentPpi));
    }
    return plan;
}

// Updates a copy of the old list and keeps values beyond the sixth. A minimised window leaves the
// stored rectangle as it was, and a maximised one stores its normal rectangle. keepPosition
// matters only for a normal window.
std::vector<int> savedValues(std::vector<int> existing, WindowShow show, const QRect &geometry,
                             const QRect &normalRect, int currentPpi, bool keepPosition)
{
    if (existing.size() < 6)
        existing.resize(6, 0);
    switch (show) {
    case WindowShow::Normal:
        if (!keepPosition) {
            existing[Left] = geometry.x();
            existing[Top] = geometry.y();
        }
        existing[Width] = geometry.width();
        existing[Height] = geometry.height();
        break;
    case WindowShow::Maximised:
        existing[Left] = normalRect.x();
        existing[Top] = normalRect.y();
        existing[Width] = normalRect.width();
        existing[Height] = normalRect.height();
        break;
    case WindowShow::Minimised:
        break;
    }
    existing[Maximised] = show == WindowShow::Maximised ? 1 : 0;
    existing[Ppi] = currentPpi;
    return existing;
}

bool clampToDesktop(int &left, int &top, int width, int height, const QRect &desktop)
{
    const int desktopRight = desktop.x() + desktop.width();
    const int desktopBottom = desktop.y() + desktop.height();
    bool changed = false;
    if (top < desktop.y()) {
        // Being partly outside is accepted until fewer than about 50 pixels remain. On a desktop
        // 1080 high, top 1040 with height 600 moves to 480, while top 1000 stays.
        top = desktop.y();
        changed = true;
    } else if (top >= desktopBottom - 50) {
        top = desktopBottom - height;
        changed = true;
    }
    if (left < desktop.x()) {
        left = desktop.x();
        changed = true;
    } else if (left >= desktopRight - 50) {
        left = desktopRight - width;
        changed = true;
    }
    return changed;
}

QSize defaultWindowSize(const QSize &desktop)
{
    if (desktop.width() < 1280 || desktop.height() < 1050)
        return QSize(750, 442);
    return QSize(850, 650);
}

int scaleForDpi(int pixels, int ppi)
{
    if (ppi == 96)
        return pixels;
    // The fraction is dropped: 101 pixels at 120 become 126, not 126.25.
    return truncated(double(pixels) * (double(ppi) / 96.0));
}

int programPpi(double logicalDpi)
{
    const int ppi = int(std::lround(logicalDpi));
    // Falling back to 96 keeps the result positive, so it can serve as a divisor.
    return ppi > 0 ? ppi : 96;
}

} // namespace vandrel::placement
