namespace resources {}
