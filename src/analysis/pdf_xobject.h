// Base of placed external objects.
#pragma once

#include "analysis/pdf_element.h"

class PDFXObject : public PDFElement {
  protected:
    PDFXObject() = default;
};
