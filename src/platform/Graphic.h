#pragma once

#include <functional>
#include <string>

#include "Types.h"

class TStream;
class TBitmap;
class TGraphic;

enum class TProgressStage { psStarting, psRunning, psEnding };

using TNotifyEvent = std::function<void(TGraphic& sender)>;
using TProgressEvent = std::function<void(TGraphic& sender, TProgressStage stage, int percent, bool redrawNow,
                                          const TRect& rect, const std::string& message)>;

// Base of every picture kind: size, transparency, change and progress notification, drawing,
// and loading and saving in the kind's own file format.
class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;

    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);

    // Stretches the picture into rect of the target bitmap.
    virtual void Draw(TBitmap& target, const TRect& rect) const = 0;

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    void LoadFromFile(const std::string& path);
    // Written through a temporary file, so a failure leaves any previous file intact.
    void SaveToFile(const std::string& path) const;

    // Raises EConvertError-like Exception when source cannot be assigned to this kind.
    virtual void Assign(const TGraphic& source);

    bool PaletteModified = false;
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    void Changed();
    void Progress(TProgressStage stage, int percent, bool redrawNow, const TRect& rect,
                  const std::string& message);

protected:
    bool transparent_ = false;
};
