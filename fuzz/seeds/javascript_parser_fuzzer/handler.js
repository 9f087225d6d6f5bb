return go(event) && x;
