#include "f2-platforms/linux/app/MinimalApplication.h"

namespace F2::shell {

void MinimalApplication::getLoadingThemeData(std::string& image, float& scale, Color& background)
{
    image = kLoadingImage;
    scale = 1.0f;
    background = Color(kLoadingBackground[0], kLoadingBackground[1], kLoadingBackground[2], 255);
}

} // namespace F2::shell
