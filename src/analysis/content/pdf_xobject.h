// Base of placed external objects.
#pragma once

#include "analysis/text/pdf_element.h"

class PDFXObject : public PDFElement {
  protected:
    PDFXObject() = default;
};
