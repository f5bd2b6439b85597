// keeps the support library non-empty before the helpers exist
