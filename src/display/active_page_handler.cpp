/*
 * Cancels a request's operations, each locked so that it outlives its cancel() call.
 */
#include "display/active_page_handler.h"

#include "display/pdf_drawing_operation.h"

void ActivePageHandler::cancel() const {
    for (const auto& weak : renderingOperations) {
        if (const auto operation = weak.lock()) {
            operation->cancel();
        }
    }
}
