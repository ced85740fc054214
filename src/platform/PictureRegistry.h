#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphic.h"

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// One picture file format: its extension without the dot, as registered, and the text file dialogs show.
struct TPictureFileFormat {
    std::string Extension;
    std::string Description;
    TGraphicFactory Create;
};

// The picture file formats known to every picture container and file dialog, by file extension.
class TPictureFileFormats {
public:
    // A later registration of the same extension replaces the earlier one.
    void RegisterFileFormat(const std::string& extension, const std::string& description,
                            TGraphicFactory factory);
    void UnregisterFileFormat(const std::string& extension);

    // extension may carry its leading dot (".png") and is compared without regard to ASCII case;
    // nullptr when no format is registered for it.
    const TPictureFileFormat* Find(const std::string& extension) const;
    // A new graphic of the format registered for extension; nullptr when there is none.
    std::unique_ptr<TGraphic> CreateGraphic(const std::string& extension) const;

    const std::vector<TPictureFileFormat>& Formats() const { return formats_; }

private:
    std::vector<TPictureFileFormat> formats_;
};

// The program-wide registry, created on first use so that registrations made during static
// initialisation find it ready.
TPictureFileFormats& PictureFileFormats();
